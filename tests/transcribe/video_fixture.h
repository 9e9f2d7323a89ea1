#pragma once
// An MP4 file with one video stream and no sound track, written with
// libavformat (its packets need not decode: the decoder must only see that
// there is no audio). FFmpeg takes paths in UTF-8 on every system.
#include "util/path.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <filesystem>
#include <string>

namespace verdolina::transcribe::test {

inline bool write_silent_video(const std::filesystem::path& p)
{
    const std::string name = verdolina::util::path_to_utf8(p);
    AVFormatContext* oc = nullptr;
    if (avformat_alloc_output_context2(&oc, nullptr, "mp4", name.c_str()) < 0 || !oc)
        return false;
    AVStream* st = avformat_new_stream(oc, nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    st->codecpar->width = 16;
    st->codecpar->height = 16;
    st->time_base = AVRational {1, 25};
    bool ok = avio_open(&oc->pb, name.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(oc, nullptr) >= 0;
    for (int i = 0; ok && i < 25; ++i) {
        AVPacket* pkt = av_packet_alloc();
        av_new_packet(pkt, 64);
        std::fill(pkt->data, pkt->data + 64, static_cast<uint8_t>(i));
        pkt->stream_index = 0;
        pkt->pts = pkt->dts = av_rescale_q(i, AVRational {1, 25}, st->time_base);
        pkt->duration = av_rescale_q(1, AVRational {1, 25}, st->time_base);
        pkt->flags |= AV_PKT_FLAG_KEY;
        ok = av_interleaved_write_frame(oc, pkt) >= 0;
        av_packet_free(&pkt);
    }
    ok = ok && av_write_trailer(oc) >= 0;
    avio_closep(&oc->pb);
    avformat_free_context(oc);
    return ok;
}

} // namespace verdolina::transcribe::test
