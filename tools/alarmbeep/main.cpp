// alarm-beep <file.wav>: writes the station's alarm sound, three short 880 Hz beeps
// (0.7 s in all), as 16-bit mono PCM at 44.1 kHz. Each beep fades in and out over 10 ms,
// so it starts and ends without a click. The station plays "Alarm.mp3"; station.sh encodes
// this file to it with lame.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr int SampleRate = 44100;
constexpr double Frequency = 880.0;
constexpr double Amplitude = 0.6;
constexpr double BeepSeconds = 0.15;
constexpr double GapSeconds = 0.1;
constexpr int Beeps = 3;
constexpr double FadeSeconds = 0.01;
constexpr double Pi = 3.14159265358979323846;

std::vector<int16_t> beeps()
{
    const int beep = int(BeepSeconds * SampleRate);
    const int gap = int(GapSeconds * SampleRate);
    const int fade = int(FadeSeconds * SampleRate);
    std::vector<int16_t> samples;
    for (int b = 0; b < Beeps; ++b) {
        for (int i = 0; i < beep; ++i) {
            double envelope = 1.0;
            if (i < fade)
                envelope = double(i) / fade;
            else if (beep - i < fade)
                envelope = double(beep - i) / fade;
            const double value = Amplitude * envelope * std::sin(2.0 * Pi * Frequency * i / SampleRate);
            samples.push_back(int16_t(std::lround(value * 32767.0)));
        }
        if (b + 1 < Beeps)
            samples.insert(samples.end(), size_t(gap), int16_t(0));
    }
    return samples;
}

void put16(std::FILE *file, uint16_t value)
{
    const unsigned char bytes[2] = {uint8_t(value), uint8_t(value >> 8)};
    std::fwrite(bytes, 1, 2, file);
}

void put32(std::FILE *file, uint32_t value)
{
    const unsigned char bytes[4] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16),
                                    uint8_t(value >> 24)};
    std::fwrite(bytes, 1, 4, file);
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: alarm-beep <file.wav>\n");
        return 2;
    }
    std::FILE *file = std::fopen(argv[1], "wb");
    if (file == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const std::vector<int16_t> samples = beeps();
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::fwrite("RIFF", 1, 4, file);
    put32(file, 36 + dataBytes);
    std::fwrite("WAVEfmt ", 1, 8, file);
    put32(file, 16);             // format chunk size
    put16(file, 1);              // PCM
    put16(file, 1);              // mono
    put32(file, SampleRate);
    put32(file, SampleRate * 2); // bytes per second
    put16(file, 2);              // bytes per frame
    put16(file, 16);             // bits per sample
    std::fwrite("data", 1, 4, file);
    put32(file, dataBytes);
    for (int16_t sample : samples)
        put16(file, uint16_t(sample));
    const bool written = std::ferror(file) == 0;
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
