"""Sounds: tunes (.abc), tables of spoken lines (.tsv) and recipes for effects (.toml) all become MP3 files."""

import re
import tempfile
import tomllib
import zlib
from dataclasses import dataclass
from functools import partial
from pathlib import Path
from typing import Callable

import numpy

from .job import BadSource, Job, run_tool

SOURCES = "sounds/*.*"
SOUND_FONT = "/usr/share/sounds/sf2/FluidR3_GM.sf2"
RATE = 44100
RAW = ["-t", "f32", "-r", RATE]
LOUDNESS, MUSIC_LOUDNESS = -17, -13  # decibels below full scale, over a sound's loudest fifth of a second
CEILING = 0.8  # leaves room for the encoder's overshoot
VOICE_POLISH = "highpass 110 equalizer 300 1q -3 equalizer 2800 1q 4 compand 0.004,0.08 6:-70,-70,-32,-24,0,-12"

Samples = numpy.ndarray  # one column for each channel


def jobs(source: Path) -> list[Job]:
    readers = {".abc": _tune_jobs, ".tsv": _voice_jobs, ".toml": _effect_jobs}
    if source.suffix not in readers:
        raise BadSource(source, f"a sound's source ends in one of {', '.join(readers)}")
    return readers[source.suffix](source)


def _job(source: Path, name: str, recipe: str, make: Callable[[], Samples]) -> Job:
    def build(folder: Path):
        try:
            _encode(make(), folder / name)
        except (KeyError, TypeError, ValueError) as error:
            raise BadSource(source, f"{name}: {type(error).__name__}: {error}") from error

    return Job(source, [name], recipe, build)


# Tunes


def _tune_jobs(source: Path) -> list[Job]:
    text = source.read_text()
    export = re.search(r"^% export (music|jingle): (.+\.mp3)$", text, re.M)
    if not export:
        raise BadSource(source, 'needs a line "% export music: NAME.mp3" or "% export jingle: NAME.mp3"')
    return [_job(source, export[2], text, partial(_play, source, export[1] == "music"))]


def _play(tune: Path, is_music: bool) -> Samples:
    with tempfile.TemporaryDirectory() as folder:
        midi, raw = Path(folder, "tune.mid"), Path(folder, "tune.raw")
        complaints = re.findall(r"^(?:Error|Warning).*", run_tool("abc2midi", tune, "-o", midi).decode(), re.M)
        if complaints:
            raise ValueError(complaints[0])
        run_tool("fluidsynth", "-niq", "-C0", "-r", RATE, "-T", "raw", "-O", "float", "-F", raw, SOUND_FONT, midi)
        stereo = numpy.fromfile(raw, numpy.float32).reshape(-1, 2).astype(float)
        if is_music:
            return _level(_wrap(stereo, _whole_bars(tune, midi)), MUSIC_LOUDNESS)
        return _level(_trim(stereo.mean(axis=1, keepdims=True)), LOUDNESS)


def _whole_bars(tune: Path, midi: Path) -> int:
    """The number of samples up to the end of the bar in which the last note starts."""
    beats_per_bar = int(re.search(r"^M: *(\d+)/4", tune.read_text(), re.M)[1])
    events = run_tool("mftext", midi).decode()
    ticks_per_bar = beats_per_bar * int(re.search(r"division=(\d+)", events)[1])
    bars = max(map(int, re.findall(r"Time=(\d+) +Note on", events))) // ticks_per_bar + 1
    return round(bars * beats_per_bar * int(re.search(r"quarter-note=(\d+)", events)[1]) / 1e6 * RATE)


# Voices


def _voice_jobs(source: Path) -> list[Job]:
    rows = [re.split(r"\t+", line) for line in source.read_text().splitlines() if line and not line.startswith("#")]
    return [
        _job(source, name, f"{pace} {lift} {words}", partial(_speak, words, float(pace), float(lift)))
        for name, pace, lift, words in rows
    ]


def _speak(words: str, pace: float, lift: float) -> Samples:
    """The voice is lifted by playing it faster, which also brightens it, so it first speaks that much more slowly."""
    speed = 2 ** (lift / 12)
    voice = f"""(begin (voice_cmu_us_slt_arctic_hts) (set! hts_engine_params
        (append hts_engine_params '(("-r" {pace / speed:.3f})))))"""
    with tempfile.NamedTemporaryFile(suffix=".wav") as speech:
        run_tool("text2wave", "-eval", voice, "-o", speech.name, stdin=words.encode())
        raw = run_tool("sox", "-R", "-v", 0.4, speech.name, *RAW, "-", "speed", speed, *VOICE_POLISH.split())
    return _level(_trim(numpy.frombuffer(raw, numpy.float32).astype(float)[:, None], floor=0.012), LOUDNESS)


# Effects


@dataclass
class Layer:
    """One ingredient of an effect; effects.toml says what the fields mean."""

    pitch: float | list[float]
    length: float
    timbre: list[list[float]] | None = None
    noise: float = 0
    at: float | list[float] = 0
    steps: list[float] | None = None
    scatter: list[float] | None = None
    level: float = 1
    attack: float = 0.002
    decay: float = numpy.inf
    swell: float | list[float] = 1
    vibrato: tuple[float, float] = (0, 0)
    tremolo: tuple[float, float] = (0, 0)

    def strikes(self, random) -> list[tuple[float, float, float]]:
        """The start, transposition and level of each time that the layer sounds."""
        if self.scatter:
            count, span, semitones = self.scatter
            starts = self.at + (numpy.arange(count) + random.uniform(size=count)) * span / count
            return list(zip(starts, random.uniform(-semitones, semitones, count), random.uniform(0.3, 1, count)))
        starts = numpy.atleast_1d(self.at)
        return [(start, step, 1) for start, step in zip(starts, self.steps or 0 * starts, strict=True)]

    def sound(self, semitones: float, random) -> numpy.ndarray:
        time = numpy.arange(round(self.length * RATE)) / RATE

        def along(values):
            values = numpy.atleast_1d(values)
            return numpy.interp(time, numpy.linspace(0, self.length, len(values)), values)

        def wobble(rate, depth):
            return depth * numpy.sin(2 * numpy.pi * rate * time)

        pitch = 2 ** (along(numpy.log2(self.pitch)) + (semitones + wobble(*self.vibrato)) / 12)
        phase = 2 * numpy.pi * numpy.cumsum(pitch) / RATE
        wave = sum(
            level * numpy.exp(1j * ratio * phase - time / self.decay * ratio**0.5)
            for ratio, level in self.timbre or [(1, 1)]
        )
        if self.noise:
            wave = wave * _noise(len(time), self.noise, random)
        edges = numpy.minimum(1, numpy.minimum(time / self.attack, time[::-1] / max(self.attack, 0.01)))
        envelope = along(self.swell) * (1 + wobble(*self.tremolo)) * numpy.sin(edges * numpy.pi / 2)
        return self.level * envelope * wave.imag


def _effect_jobs(source: Path) -> list[Job]:
    effects = tomllib.loads(source.read_text())
    timbres = effects.pop("timbres", {})
    for layer in (layer for effect in effects.values() for layer in effect["layers"] if "timbre" in layer):
        layer["timbre"] = timbres[layer["timbre"]]
    return [_job(source, name, repr(effect), partial(_mix, name, effect)) for name, effect in effects.items()]


def _mix(name: str, effect: dict) -> Samples:
    def mix(layers: list[dict], room: float = 0, loop: float = 0, gain: float = 0) -> Samples:
        random = numpy.random.RandomState(zlib.crc32(name.encode()))
        strikes = [
            (round(start * RATE), level * layer.sound(semitones, random))
            for layer in (Layer(**fields) for fields in layers)
            for start, semitones, level in layer.strikes(random)
        ]
        dry = numpy.zeros(max(start + len(wave) for start, wave in strikes) + RATE)
        for start, wave in strikes:
            dry[start : start + len(wave)] += wave
        whole = (dry + room * _reverberation(dry, random))[:, None]
        return _level(_wrap(whole, round(loop * RATE)) if loop else _trim(whole), LOUDNESS + gain)

    return mix(**effect)


def _noise(count: int, width: float, random) -> numpy.ndarray:
    """Complex noise within about `width` hertz of zero: a tone multiplied by it spreads into a band."""
    spectrum = random.normal(size=count) + 1j * random.normal(size=count)
    noise = numpy.fft.ifft(spectrum * numpy.exp(-((numpy.fft.fftfreq(count, 1 / RATE) / width) ** 2)))
    return noise / noise.std()


def _reverberation(dry: numpy.ndarray, random) -> numpy.ndarray:
    time = numpy.arange(RATE) / RATE
    echoes = _noise(RATE, 5000, random).real * numpy.exp(-time / 0.13) * (time > 0.015)
    response = numpy.fft.rfft(echoes / numpy.linalg.norm(echoes), len(dry))
    return numpy.fft.irfft(numpy.fft.rfft(dry) * response, len(dry))


# Finishing


def _trim(samples: Samples, floor: float = 0.004) -> Samples:
    """Cuts off the silence at both ends."""
    heard = numpy.flatnonzero(abs(samples[:, 0]) >= floor * abs(samples).max())
    samples = samples[heard[0] : heard[-1] + RATE // 100]
    return samples * numpy.minimum(1, numpy.arange(len(samples))[::-1] / (RATE // 100))[:, None]


def _wrap(samples: Samples, length: int) -> Samples:
    """Makes a loop: whatever rings on past `length` is heard over the beginning."""
    padded = numpy.pad(samples, ((0, -len(samples) % length), (0, 0)))
    return padded.reshape(-1, length, samples.shape[1]).sum(axis=0)


def _level(samples: Samples, decibels: float) -> Samples:
    """Sets the loudness, and rounds off the few peaks that then come near the ceiling."""
    window = RATE // 5
    energy = numpy.cumsum(numpy.pad((samples**2).mean(axis=1), window))
    loudest = numpy.sqrt((energy[window:] - energy[:-window]).max() / window)
    if loudest < 1e-6:
        raise ValueError("it is silent")
    samples = samples * 10 ** (decibels / 20) / loudest
    knee, reach = 0.7 * CEILING, 0.3 * CEILING
    below = samples.clip(-knee, knee)
    return below + reach * numpy.tanh((samples - below) / reach)


def _encode(samples: Samples, target: Path):
    """Written to a file, the MP3 gets a header with its exact length, which is what lets it loop without a gap."""
    mode = ["-m", "m", "-b", 128] if samples.shape[1] == 1 else ["-m", "j", "-b", 192]
    pcm = numpy.round(samples * 32767).astype("<i2").tobytes()
    run_tool("lame", "--quiet", "-r", "-s", RATE / 1000, *mode, "--noreplaygain", "-", target, stdin=pcm)
