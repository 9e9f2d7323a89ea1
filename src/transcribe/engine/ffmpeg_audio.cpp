/*
 * Decodes the first audio stream of a local file to 16 kHz mono float samples, which the caller
 * pulls in blocks. audio_open sets up demuxer, decoder and resampler in one vsp_audio; audio_read
 * has fill decode until convert and drain have put samples into `pending`, then copies them out
 * from `head` on. The end comes in two stages: `eof` when there are no more packets, then
 * `flushed` once decoder and resampler have given back what they held. audio_duration needs no
 * vsp_audio and opens the file by itself.
 */
#include "transcribe/engine/ffmpeg_audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace verdolina::speech {

void fail(vsp_error* err, const char* type, const std::string& text)
{
    // Null is accepted: the caller then has the return code alone.
    if (!err)
        return;
    std::snprintf(err->type, sizeof err->type, "%s", type);
    std::snprintf(err->text, sizeof err->text, "%s", text.c_str());
}

namespace {

// Matches parts of the name because FFmpeg may list several aliases in one, separated by commas.
// These formats are playlists that make the demuxer open further files. A null format gives an
// empty name, which is not refused.
bool refused_demuxer(const AVInputFormat* f)
{
    const std::string n = f && f->name ? f->name : "";
    return n.find("concat") != std::string::npos || n.find("hls") != std::string::npos
        || n.find("m3u") != std::string::npos;
}

// On failure *fmt is null again, as FFmpeg's open and close calls both clear it, so the caller has
// no context to free.
int open_input(const char* path, AVFormatContext** fmt, vsp_error* err)
{
    AVDictionary* opts = nullptr;
    // Holds for nested opens too: a reference inside a container to a network address fails.
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    const int rc = avformat_open_input(fmt, path, nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        fail(err, "InvalidDataError", "cannot open");
        return VSP_UNREADABLE;
    }
    // The demuxer is known only after probing, so this check cannot come before the open.
    if (refused_demuxer((*fmt)->iformat)) {
        avformat_close_input(fmt);
        fail(err, "InvalidDataError", "refused container");
        return VSP_UNREADABLE;
    }
    // Formats without a full header get their stream parameters only here; first_audio and the
    // decoder set-up rely on them.
    if (avformat_find_stream_info(*fmt, nullptr) < 0) {
        avformat_close_input(fmt);
        fail(err, "InvalidDataError", "no stream info");
        return VSP_UNREADABLE;
    }
    return VSP_OK;
}

int first_audio(AVFormatContext* fmt)
{
    for (unsigned i = 0; i < fmt->nb_streams; ++i)
        if (fmt->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_AUDIO)
            return static_cast<int>(i);
    return -1;
}

// The text serves convert as the key for comparing layouts. One that FFmpeg cannot describe
// becomes "?" and its channel count, such as "?6".
std::string describe(const AVChannelLayout& layout)
{
    char buf[256];
    if (av_channel_layout_describe(&layout, buf, sizeof buf) < 0)
        return "?" + std::to_string(layout.nb_channels);
    return buf;
}

// A resampler from the given input to 16 kHz mono s16, in place of the one
// before (whose held samples the caller has drained).
bool make_resampler(vsp_audio* a, AVChannelLayout& layout, int format, int rate)
{
    swr_free(&a->swr);
    // No real sample format is -1, so after a failure below the old description cannot match a
    // frame.
    a->swr_format = -1;
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(
            &a->swr, &mono, AV_SAMPLE_FMT_S16, 16000, &layout, static_cast<AVSampleFormat>(format), rate, 0, nullptr)
            < 0
        || swr_init(a->swr) < 0) {
        swr_free(&a->swr);
        return false;
    }
    a->swr_layout = describe(layout);
    a->swr_format = format;
    a->swr_rate = rate;
    return true;
}

// Gives the resampler's output (what it still holds, when `in` is null) to
// the pending samples.
void drain(vsp_audio* a, const AVFrame* in)
{
    if (!a->swr)
        return;
    // An upper bound that includes samples held from earlier calls; swr_convert returns the true
    // count. A frame of 1152 samples at 48 kHz yields about 384.
    const int cap = swr_get_out_samples(a->swr, in ? in->nb_samples : 0);
    if (cap <= 0)
        return;
    std::vector<int16_t> out(static_cast<std::size_t>(cap));
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const int n = swr_convert(
        a->swr, &dst, cap, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr, in ? in->nb_samples : 0);
    // Maps the 16-bit range to [-1, 1): -32768 becomes -1.0 and 16384 becomes 0.5.
    for (int i = 0; i < n; ++i)
        a->pending.push_back(static_cast<float>(out[static_cast<std::size_t>(i)]) / 32768.0f);
}

// One decoded frame through a resampler made for its own layout, sample
// format and rate: a frame that differs from the one before (a recording
// joined from parts) gets a new resampler once the old one has given back
// what it held, so no plane is read that the frame lacks and every part
// keeps its own clock.
bool convert(vsp_audio* a, const AVFrame* in, vsp_error* err)
{
    AVChannelLayout layout {};
    const AVChannelLayout& given = in->ch_layout.nb_channels > 0 ? in->ch_layout : a->codec->ch_layout;
    // Such a layout knows only its channel count, so the usual one for that count is taken: two
    // channels become stereo.
    if (given.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&layout, given.nb_channels);
    else if (av_channel_layout_copy(&layout, &given) < 0) {
        fail(err, "ResamplerError", "no channel layout");
        return false;
    }
    const int format = in->format >= 0 ? in->format : a->codec->sample_fmt;
    // The planes follow the frame's own layout and format; its rate is the
    // context's, set by the decode just done (the MP3 decoder tags the first
    // frame after a change of rate with the rate before it).
    const int rate = a->codec->sample_rate > 0 ? a->codec->sample_rate : in->sample_rate;
    bool ok = true;
    if (!a->swr || format != a->swr_format || rate != a->swr_rate || describe(layout) != a->swr_layout) {
        // Must come first: make_resampler frees the old resampler together with the samples it
        // still holds.
        drain(a, nullptr);
        ok = make_resampler(a, layout, format, rate);
    }
    av_channel_layout_uninit(&layout);
    if (!ok) {
        fail(err, "ResamplerError", "no resampler");
        return false;
    }
    drain(a, in);
    return true;
}

// Decodes until samples are pending or the stream ends.
int fill(vsp_audio* a, vsp_error* err)
{
    // Nothing unread is left when `head` has reached the size. One pass may give no samples, since
    // a decoder can take several packets before its first frame.
    while (a->pending.size() == a->head && !a->flushed) {
        if (!a->eof) {
            const int r = av_read_frame(a->fmt, a->pkt);
            // Any read failure counts as the end, so what was decoded until then is still
            // delivered. The null packet tells the decoder to hand out its delayed frames.
            if (r < 0) {
                a->eof = true;
                avcodec_send_packet(a->codec, nullptr);
            } else if (a->pkt->stream_index != a->stream) {
                av_packet_unref(a->pkt);
                continue;
            } else {
                const int s = avcodec_send_packet(a->codec, a->pkt);
                av_packet_unref(a->pkt);
                // One counter for sending and receiving, kept for the whole stream: 1000 failures
                // are skipped over, the next one ends decoding.
                if (s < 0 && ++a->failures > 1000) {
                    fail(err, "InvalidDataError", "too many damaged packets");
                    return VSP_DAMAGED;
                }
            }
        }
        // A packet may hold several frames or none, so the decoder is emptied until it asks for
        // more input.
        for (;;) {
            const int r = avcodec_receive_frame(a->codec, a->frame);
            if (r == AVERROR(EAGAIN))
                break;
            // Reached only after the null packet. The resampler's tail has to be fetched before
            // `flushed` ends the loop.
            if (r == AVERROR_EOF) {
                drain(a, nullptr);
                a->flushed = true;
                break;
            }
            if (r < 0) {
                if (++a->failures > 1000) {
                    fail(err, "InvalidDataError", "too many damaged packets");
                    return VSP_DAMAGED;
                }
                break;
            }
            const bool converted = convert(a, a->frame, err);
            // Released before the result is looked at, so the failing path frees it too.
            av_frame_unref(a->frame);
            if (!converted)
                return VSP_UNREADABLE;
        }
    }
    return VSP_OK;
}

// Also takes a half-built object: members not yet created are null, which the FFmpeg free calls
// accept.
void close_decoder(vsp_audio* a)
{
    if (!a)
        return;
    swr_free(&a->swr);
    avcodec_free_context(&a->codec);
    av_packet_free(&a->pkt);
    av_frame_free(&a->frame);
    if (a->fmt)
        avformat_close_input(&a->fmt);
    delete a;
}

} // namespace

void audio_close(vsp_audio* a)
{
    close_decoder(a);
}

// *out is set only on success; on failure everything built so far is released and *out stays as it
// was.
int audio_open(const char* path, vsp_audio** out, vsp_error* err)
{
    auto* a = new vsp_audio;
    if (const int rc = open_input(path, &a->fmt, err); rc != VSP_OK) {
        delete a;
        return rc;
    }
    a->stream = first_audio(a->fmt);
    if (a->stream < 0) {
        close_decoder(a);
        fail(err, "NoAudio", "no audio stream");
        return VSP_NO_AUDIO;
    }
    const AVCodecParameters* par = a->fmt->streams[a->stream]->codecpar;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    a->codec = dec ? avcodec_alloc_context3(dec) : nullptr;
    if (!a->codec || avcodec_parameters_to_context(a->codec, par) < 0 || avcodec_open2(a->codec, dec, nullptr) < 0) {
        close_decoder(a);
        fail(err, "DecoderNotFound", "no decoder");
        return VSP_UNREADABLE;
    }
    // Made from the stream's stated parameters; convert replaces it if the first frame turns out
    // different.
    if (!make_resampler(a, a->codec->ch_layout, a->codec->sample_fmt, a->codec->sample_rate)) {
        close_decoder(a);
        fail(err, "ResamplerError", "no resampler");
        return VSP_UNREADABLE;
    }
    a->pkt = av_packet_alloc();
    a->frame = av_frame_alloc();
    *out = a;
    return VSP_OK;
}

// VSP_OK with *got at 0, for a capacity above 0, means the end of the stream. A block may be
// shorter than the capacity before that.
int audio_read(vsp_audio* a, float* out, size_t capacity, size_t* got, vsp_error* err)
{
    *got = 0;
    if (const int rc = fill(a, err); rc != VSP_OK)
        return rc;
    const std::size_t n = std::min(capacity, a->pending.size() - a->head);
    std::memcpy(out, a->pending.data() + a->head, n * sizeof(float));
    a->head += n;
    // Moving `head` avoids shifting the rest on each read; the buffer is emptied once all is read,
    // which makes the next fill decode again.
    if (a->head == a->pending.size()) {
        a->pending.clear();
        a->head = 0;
    }
    *got = n;
    return VSP_OK;
}

int audio_duration(const char* path, double* seconds, vsp_error* err)
{
    AVFormatContext* fmt = nullptr;
    if (const int rc = open_input(path, &fmt, err); rc != VSP_OK)
        return rc;
    // Stays so when neither container nor audio stream states a length, and `err` is then not
    // filled. The container counts microseconds (90500000 is 90.5 s), the stream its own time base
    // (441000 ticks of 1/44100 are 10 s).
    int rc = VSP_UNKNOWN;
    if (fmt->duration > 0) {
        *seconds = static_cast<double>(fmt->duration) / 1000000.0;
        rc = VSP_OK;
    } else if (const int s = first_audio(fmt); s >= 0 && fmt->streams[s]->duration > 0) {
        *seconds = static_cast<double>(fmt->streams[s]->duration) * av_q2d(fmt->streams[s]->time_base);
        rc = VSP_OK;
    }
    avformat_close_input(&fmt);
    return rc;
}

} // namespace verdolina::speech
