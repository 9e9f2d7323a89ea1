#pragma once
// MP3 recordings joined from parts of different layouts and rates, encoded
// with libavcodec's MP3 encoder: each part's frames appended to the file as
// they come, the way recordings made in parts are joined. A part's decoded
// length is a whole number of MP3 frames (the encoder's delay and padding
// included), so each part's start in the decoded sound is known exactly.
// FFmpeg takes paths in UTF-8 on every system.
#include "util/path.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avio.h>
#include <libavutil/channel_layout.h>
}

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <vector>

namespace verdolina::transcribe::test {

struct Mp3Part {
    int rate;
    int channels;
    double seconds;
    double hz; // a tone of this frequency, the same on every channel
};

// The seconds each part takes in the decoded sound, or none when the
// encoder is missing or fails.
inline std::optional<std::vector<double>> write_mp3(const std::filesystem::path& p, const std::vector<Mp3Part>& parts)
{
    const AVCodec* enc = avcodec_find_encoder(AV_CODEC_ID_MP3);
    AVIOContext* out = nullptr;
    if (!enc || avio_open(&out, verdolina::util::path_to_utf8(p).c_str(), AVIO_FLAG_WRITE) < 0)
        return std::nullopt;
    std::vector<double> lengths;
    bool ok = true;
    for (const Mp3Part& part : parts) {
        AVCodecContext* c = avcodec_alloc_context3(enc);
        c->sample_rate = part.rate;
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->bit_rate = 64000;
        av_channel_layout_default(&c->ch_layout, part.channels);
        AVFrame* f = av_frame_alloc();
        AVPacket* pkt = av_packet_alloc();
        long packets = 0;
        ok = ok && avcodec_open2(c, enc, nullptr) >= 0;
        auto receive = [&] {
            while (avcodec_receive_packet(c, pkt) >= 0) {
                avio_write(out, pkt->data, pkt->size);
                ++packets;
                av_packet_unref(pkt);
            }
        };
        const long total = std::lround(part.seconds * part.rate);
        for (long at = 0; ok && at < total; at += c->frame_size) {
            f->nb_samples = static_cast<int>(std::min<long>(c->frame_size, total - at));
            f->format = c->sample_fmt;
            f->sample_rate = c->sample_rate;
            av_channel_layout_copy(&f->ch_layout, &c->ch_layout);
            ok = av_frame_get_buffer(f, 0) >= 0;
            for (int ch = 0; ok && ch < part.channels; ++ch) {
                auto* x = reinterpret_cast<float*>(f->data[ch]);
                for (int i = 0; i < f->nb_samples; ++i)
                    x[i] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * part.hz * (at + i) / part.rate));
            }
            ok = ok && avcodec_send_frame(c, f) >= 0;
            av_frame_unref(f);
            receive();
        }
        ok = ok && avcodec_send_frame(c, nullptr) >= 0;
        receive();
        lengths.push_back(static_cast<double>(packets) * c->frame_size / part.rate);
        av_packet_free(&pkt);
        av_frame_free(&f);
        avcodec_free_context(&c);
    }
    ok = avio_closep(&out) >= 0 && ok;
    if (!ok)
        return std::nullopt;
    return lengths;
}

} // namespace verdolina::transcribe::test
