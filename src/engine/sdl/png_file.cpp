// SDL_image can save a PNG, but always packs it hard, which takes too long to do in the middle of play.
#include "engine/sdl/png_file.h"

#include "engine/regular_file.h"

#include <SDL_image.h>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

namespace lumora::sdl {
namespace {

constexpr std::string_view signature = "\x89PNG\r\n\x1a\n";

/// More than any picture of `longestSide` pixels a side needs, even unpacked at 16 bits a channel.
constexpr std::uintmax_t largestFile = 256 << 20;

/// PNG's largest chunk.
constexpr std::uint32_t largestChunk = 0x7fffffff;

[[noreturn]] void refuse(const std::string& reason) {
    throw std::runtime_error(reason);
}

std::uint32_t bigEndianAt(std::string_view bytes, std::size_t at) {
    std::uint32_t number = 0;
    for (std::size_t i = at; i < at + 4; ++i)
        number = number << 8 | static_cast<unsigned char>(bytes[i]);
    return number;
}

/// Width, height, bit depth, colour type, compression, filtering and interlacing, as PNG allows them.
void checkHeader(std::string_view header) {
    if (header.size() != 13)
        refuse("its header is damaged");
    const std::uint32_t width = bigEndianAt(header, 0);
    const std::uint32_t height = bigEndianAt(header, 4);
    if (width == 0 || height == 0 || width > longestSide || height > longestSide)
        refuse("it claims to be " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
    const auto depth = static_cast<unsigned char>(header[8]);
    const auto colours = static_cast<unsigned char>(header[9]);
    static const std::set<std::pair<int, int>> allowed{{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {2, 8}, {2, 16}, {3, 1},
                                                       {3, 2}, {3, 4}, {3, 8}, {4, 8}, {4, 16}, {6, 8}, {6, 16}};
    if (!allowed.contains({colours, depth}) || header[10] != 0 || header[11] != 0 ||
        static_cast<unsigned char>(header[12]) > 1)
        refuse("its header is damaged");
}

/// Walks the chunks: each must lie wholly within the file and match its checksum, the header must come first and
/// make sense, and the end must be marked after some pixels.
void checkPng(std::string_view bytes) {
    if (!bytes.starts_with(signature))
        refuse("it is not a PNG file");
    bool hasPixels = false;
    for (std::size_t at = signature.size(); at + 12 <= bytes.size();) {
        const std::uint32_t length = bigEndianAt(bytes, at);
        if (length > largestChunk || length > bytes.size() - at - 12)
            refuse("a chunk runs past the end of the file");
        const std::string_view type = bytes.substr(at + 4, 4);
        const std::string_view data = bytes.substr(at + 8, length);
        const uLong checksum = crc32_z(0, reinterpret_cast<const Bytef*>(type.data()), 4 + length);
        if (checksum != bigEndianAt(bytes, at + 8 + length))
            refuse("a chunk is damaged");
        if ((at == signature.size()) != (type == "IHDR"))
            refuse("its header is not where it belongs");
        if (type == "IHDR")
            checkHeader(data);
        hasPixels = hasPixels || type == "IDAT";
        if (type == "IEND") {
            if (!hasPixels)
                refuse("it has no pixels");
            return;
        }
        at += 12 + length;
    }
    refuse("it is cut short");
}

std::string bigEndian(std::size_t number) {
    return {static_cast<char>(number >> 24), static_cast<char>(number >> 16), static_cast<char>(number >> 8),
            static_cast<char>(number)};
}

const Bytef* bytesOf(std::string_view text) {
    return reinterpret_cast<const Bytef*>(text.data());
}

void writeChunk(std::string& out, std::string_view type, const std::string& data) {
    const uLong checksum = crc32_z(crc32_z(0, bytesOf(type), type.size()), bytesOf(data), data.size());
    out.append(bigEndian(data.size())).append(type).append(data).append(bigEndian(checksum));
}

std::string packedRows(const SDL_Surface& surface, Packing packing) {
    constexpr char noFilter = 0;
    const std::size_t rowBytes = static_cast<std::size_t>(surface.w) * 4;
    std::string rows;
    rows.reserve((rowBytes + 1) * surface.h);
    for (std::ptrdiff_t y = 0; y < surface.h; ++y)
        rows.append(1, noFilter).append(static_cast<const char*>(surface.pixels) + y * surface.pitch, rowBytes);

    uLongf size = compressBound(rows.size());
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, bytesOf(rows), rows.size(),
                  packing == Packing::Quick ? Z_NO_COMPRESSION : Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::runtime_error("out of memory");
    packed.resize(size);
    return packed;
}

/// Writes into a new file beside the old and puts it in the old one's place only once it is whole, so that a full disk
/// or a crash leaves the old picture, or none, under the name and never a part of one. A FIFO or a device under the
/// name is left alone.
void writeWhole(const std::filesystem::path& file, std::string_view bytes) {
    if (isSpecialFile(file))
        throw std::runtime_error("it is not a regular file");
    removePartsLeftByTheDead(file);
    PartFile part(file);
    part.file().write(bytes);
    part.putInPlace();
}

} // namespace

Surface readPng(const std::filesystem::path& file) {
    const std::string bytes = contentsOf(file, largestFile);
    checkPng(bytes);
    const Handle<SDL_RWops, SDL_RWclose> source(
        checked(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()))));
    return Surface(checked(IMG_LoadPNG_RW(source.get())));
}

void writePng(const SDL_Surface& surface, const std::filesystem::path& file, Packing packing) {
    const std::string eightBitRgba{8, 6, 0, 0, 0};
    std::string bytes(signature);
    writeChunk(bytes, "IHDR", bigEndian(surface.w) + bigEndian(surface.h) + eightBitRgba);
    writeChunk(bytes, "IDAT", packedRows(surface, packing));
    writeChunk(bytes, "IEND", "");
    writeWhole(file, bytes);
}

} // namespace lumora::sdl
