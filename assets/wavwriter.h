#pragma once
// Writes the build-time sounds: 44.1 kHz stereo 16-bit WAV, written beside the target and
// renamed, so a failed run leaves no half file behind.
#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace assets {

constexpr int kRate = 44100;

// `pcm` holds interleaved stereo samples. False (with a line on stderr from `tool`) on failure.
inline bool writeStereoWav(const std::filesystem::path& out, const std::vector<short>& pcm,
                           const char* tool) {
    struct Closer {
        void operator()(SNDFILE* f) const { sf_close(f); }
    };
    const std::string part = out.string() + ".part";
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    {
        std::unique_ptr<SNDFILE, Closer> file(sf_open(part.c_str(), SFM_WRITE, &info));
        if (!file) {
            std::fprintf(stderr, "%s: %s: %s\n", tool, part.c_str(), sf_strerror(nullptr));
            return false;
        }
        const auto frames = static_cast<sf_count_t>(pcm.size() / 2);
        if (sf_writef_short(file.get(), pcm.data(), frames) != frames) {
            std::fprintf(stderr, "%s: %s: %s\n", tool, part.c_str(), sf_strerror(file.get()));
            file.reset();
            std::remove(part.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, out, ec);
    if (ec) {
        std::fprintf(stderr, "%s: %s: %s\n", tool, out.c_str(), ec.message().c_str());
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace assets
