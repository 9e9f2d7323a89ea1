#pragma once
// The plugins' audio decoder over FFmpeg: any local file to 16 kHz mono
// float samples, the four audio calls of the plugin interface. Built into
// each speech plugin, never into the program.
#include "transcribe/speech_abi.h"

#include <string>

extern "C" {
struct AVFormatContext;
struct AVCodecContext;
struct SwrContext;
struct AVPacket;
struct AVFrame;
}

#include <vector>

struct vsp_audio {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    // What `swr` was made for: a frame of another layout, sample format or
    // rate (joined recordings change mid-stream) needs a resampler of its own.
    std::string swr_layout;
    int swr_format = -1;
    int swr_rate = 0;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int failures = 0;
    bool eof = false;
    bool flushed = false;
    // Test hooks of the stand-in plugin: a decoder that crashes or hangs.
    bool crash = false;
    bool hang = false;
    std::vector<float> pending;
    std::size_t head = 0;
};

namespace verdolina::speech {

// Fills the error record (type and text, cut to their fields).
void fail(vsp_error* err, const char* type, const std::string& text);

int audio_open(const char* path, vsp_audio** out, vsp_error* err);
int audio_read(vsp_audio* audio, float* out, size_t capacity, size_t* got, vsp_error* err);
void audio_close(vsp_audio* audio);
int audio_duration(const char* path, double* seconds, vsp_error* err);

} // namespace verdolina::speech
