// SDL_image can save a PNG, but always packs it hard, which takes too long to do in the middle of play.
#include "engine/sdl/png_file.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace lumora::sdl {
namespace {

std::string bigEndian(std::size_t number) {
    return {static_cast<char>(number >> 24), static_cast<char>(number >> 16), static_cast<char>(number >> 8),
            static_cast<char>(number)};
}

const Bytef* bytesOf(std::string_view text) {
    return reinterpret_cast<const Bytef*>(text.data());
}

void writeChunk(std::ostream& out, std::string_view type, const std::string& data) {
    const uLong checksum = crc32_z(crc32_z(0, bytesOf(type), type.size()), bytesOf(data), data.size());
    out << bigEndian(data.size()) << type << data << bigEndian(checksum);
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

} // namespace

void writePng(const SDL_Surface& surface, const std::filesystem::path& file, Packing packing) {
    const std::string eightBitRgba{8, 6, 0, 0, 0};
    std::ofstream out(file, std::ios::binary);
    out << "\x89PNG\r\n\x1a\n";
    writeChunk(out, "IHDR", bigEndian(surface.w) + bigEndian(surface.h) + eightBitRgba);
    writeChunk(out, "IDAT", packedRows(surface, packing));
    writeChunk(out, "IEND", "");
    out.close();
    if (!out)
        throw std::runtime_error(std::strerror(errno));
}

} // namespace lumora::sdl
