// A speech plugin for the tests: real FFmpeg decoding to 16 kHz mono and a
// deterministic recogniser (one segment per voiced run, or the list in the
// model folder's "script.json"). Files whose names hold "crash-decoder" or
// "hang-decoder" make the decoder crash or hang, as a broken codec would.
#include "transcribe/speech_abi.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#ifndef STUB_ABI_VERSION
#define STUB_ABI_VERSION VSP_ABI_VERSION
#endif

namespace {

void fail(vsp_error* err, const char* type, const std::string& text)
{
    if (!err)
        return;
    std::snprintf(err->type, sizeof err->type, "%s", type);
    std::snprintf(err->text, sizeof err->text, "%s", text.c_str());
}

bool refused_demuxer(const AVInputFormat* f)
{
    const std::string n = f && f->name ? f->name : "";
    return n.find("concat") != std::string::npos || n.find("hls") != std::string::npos
        || n.find("m3u") != std::string::npos;
}

int open_input(const char* path, AVFormatContext** fmt, vsp_error* err)
{
    AVDictionary* opts = nullptr;
    av_dict_set(&opts, "protocol_whitelist", "file", 0);
    const int rc = avformat_open_input(fmt, path, nullptr, &opts);
    av_dict_free(&opts);
    if (rc < 0) {
        fail(err, "InvalidDataError", "cannot open");
        return VSP_UNREADABLE;
    }
    if (refused_demuxer((*fmt)->iformat)) {
        avformat_close_input(fmt);
        fail(err, "InvalidDataError", "refused container");
        return VSP_UNREADABLE;
    }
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

} // namespace

struct vsp_audio {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* codec = nullptr;
    SwrContext* swr = nullptr;
    AVPacket* pkt = nullptr;
    AVFrame* frame = nullptr;
    int stream = -1;
    int failures = 0;
    bool eof = false;
    bool flushed = false;
    bool crash = false;
    bool hang = false;
    std::vector<float> pending;
    std::size_t head = 0;
};

struct vsp_model {
    std::filesystem::path folder;
    int count = 0;
};

namespace {

void convert(vsp_audio* a, const AVFrame* in)
{
    const int cap = swr_get_out_samples(a->swr, in ? in->nb_samples : 0);
    if (cap <= 0)
        return;
    std::vector<int16_t> out(static_cast<std::size_t>(cap));
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    const int n = swr_convert(a->swr, &dst, cap, in ? const_cast<const uint8_t**>(in->extended_data) : nullptr,
        in ? in->nb_samples : 0);
    for (int i = 0; i < n; ++i)
        a->pending.push_back(static_cast<float>(out[static_cast<std::size_t>(i)]) / 32768.0f);
}

// Decodes until samples are pending or the stream ends.
int fill(vsp_audio* a, vsp_error* err)
{
    while (a->pending.size() == a->head && !a->flushed) {
        if (!a->eof) {
            const int r = av_read_frame(a->fmt, a->pkt);
            if (r < 0) {
                a->eof = true;
                avcodec_send_packet(a->codec, nullptr);
            } else if (a->pkt->stream_index != a->stream) {
                av_packet_unref(a->pkt);
                continue;
            } else {
                const int s = avcodec_send_packet(a->codec, a->pkt);
                av_packet_unref(a->pkt);
                if (s < 0 && ++a->failures > 1000) {
                    fail(err, "InvalidDataError", "too many damaged packets");
                    return VSP_DAMAGED;
                }
            }
        }
        for (;;) {
            const int r = avcodec_receive_frame(a->codec, a->frame);
            if (r == AVERROR(EAGAIN))
                break;
            if (r == AVERROR_EOF) {
                convert(a, nullptr);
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
            convert(a, a->frame);
            av_frame_unref(a->frame);
        }
    }
    return VSP_OK;
}

void close_audio(vsp_audio* a)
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

int audio_open(const char* path, vsp_audio** out, vsp_error* err)
{
    auto* a = new vsp_audio;
    const std::string name = std::filesystem::path(path).filename().string();
    a->crash = name.find("crash-decoder") != std::string::npos;
    a->hang = name.find("hang-decoder") != std::string::npos;
    if (const int rc = open_input(path, &a->fmt, err); rc != VSP_OK) {
        delete a;
        return rc;
    }
    a->stream = first_audio(a->fmt);
    if (a->stream < 0) {
        close_audio(a);
        fail(err, "NoAudio", "no audio stream");
        return VSP_NO_AUDIO;
    }
    const AVCodecParameters* par = a->fmt->streams[a->stream]->codecpar;
    const AVCodec* dec = avcodec_find_decoder(par->codec_id);
    a->codec = dec ? avcodec_alloc_context3(dec) : nullptr;
    if (!a->codec || avcodec_parameters_to_context(a->codec, par) < 0 || avcodec_open2(a->codec, dec, nullptr) < 0) {
        close_audio(a);
        fail(err, "DecoderNotFound", "no decoder");
        return VSP_UNREADABLE;
    }
    AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
    if (swr_alloc_set_opts2(&a->swr, &mono, AV_SAMPLE_FMT_S16, 16000, &a->codec->ch_layout, a->codec->sample_fmt,
            a->codec->sample_rate, 0, nullptr)
            < 0
        || swr_init(a->swr) < 0) {
        close_audio(a);
        fail(err, "ResamplerError", "no resampler");
        return VSP_UNREADABLE;
    }
    a->pkt = av_packet_alloc();
    a->frame = av_frame_alloc();
    *out = a;
    return VSP_OK;
}

int audio_read(vsp_audio* a, float* out, size_t capacity, size_t* got, vsp_error* err)
{
    if (a->crash)
        std::abort();
    if (a->hang)
        for (;;)
            std::this_thread::sleep_for(std::chrono::seconds(1));
    *got = 0;
    if (const int rc = fill(a, err); rc != VSP_OK)
        return rc;
    const std::size_t n = std::min(capacity, a->pending.size() - a->head);
    std::memcpy(out, a->pending.data() + a->head, n * sizeof(float));
    a->head += n;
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

int cuda_device_count()
{
    const char* v = std::getenv("STUB_CUDA_DEVICES");
    return v ? std::atoi(v) : 0;
}

int model_open(const char* folder, const char* device, const char* compute_type, int threads, vsp_model** out,
    vsp_error* err)
{
    const std::filesystem::path dir(folder);
    if (!std::filesystem::exists(dir / "model.bin")) {
        fail(err, "FileNotFoundError", "no model.bin");
        return VSP_FAILED;
    }
    if (std::filesystem::exists(dir / (std::string("fail_") + device + "_" + compute_type))) {
        fail(err, "RuntimeError", std::string("cannot use ") + device + " " + compute_type);
        return VSP_FAILED;
    }
    std::ofstream(dir / "opened.json") << nlohmann::json {{"device", device}, {"compute_type", compute_type}, {"threads", threads}}.dump();
    *out = new vsp_model {dir};
    return VSP_OK;
}

void model_close(vsp_model* m) { delete m; }

int emit(const vsp_segment& s, vsp_segment_fn on_segment, vsp_cancel_fn should_cancel, void* user)
{
    if (should_cancel && should_cancel(user))
        return VSP_CANCELLED;
    if (on_segment(user, &s))
        return VSP_CANCELLED;
    return VSP_OK;
}

int transcribe(vsp_model* m, const float* samples, size_t n, const char* options, vsp_segment_fn on_segment,
    vsp_cancel_fn should_cancel, void* user, vsp_error* err)
{
    const auto opts = nlohmann::json::parse(options, nullptr, false);
    if (opts.is_discarded() || !opts.is_object()) {
        fail(err, "ValueError", "bad options");
        return VSP_FAILED;
    }
    std::ofstream(m->folder / "options.json") << opts.dump();
    std::ifstream script(m->folder / "script.json");
    if (script) {
        const auto list = nlohmann::json::parse(script, nullptr, false);
        for (const auto& s : list) {
            const std::string text = s.value("text", "");
            vsp_segment seg {s.value("start", 0.0), s.value("end", 0.0), s.contains("text") ? text.c_str() : nullptr};
            if (const int rc = emit(seg, on_segment, should_cancel, user); rc != VSP_OK)
                return rc;
        }
        return VSP_OK;
    }
    // Voiced runs: 30 ms windows above a fixed level, gaps under 0.3 s joined.
    const std::size_t win = 480;
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t i = 0; i + win <= n; i += win) {
        double e = 0.0;
        for (std::size_t k = i; k < i + win; ++k)
            e += static_cast<double>(samples[k]) * samples[k];
        if (std::sqrt(e / win) < 0.02)
            continue;
        if (!runs.empty() && i - runs.back().second < 4800)
            runs.back().second = i + win;
        else
            runs.emplace_back(i, i + win);
    }
    for (const auto& [a, b] : runs) {
        if (b - a < 4800)
            continue;
        const std::string text = "фраза " + std::to_string(++m->count);
        vsp_segment seg {a / 16000.0, b / 16000.0, text.c_str()};
        if (const int rc = emit(seg, on_segment, should_cancel, user); rc != VSP_OK)
            return rc;
    }
    return VSP_OK;
}

const vsp_api kApi = {STUB_ABI_VERSION, "vsp1-gcc", audio_open, audio_read, close_audio, audio_duration,
    cuda_device_count, model_open, model_close, transcribe};

} // namespace

extern "C" __attribute__((visibility("default"))) const vsp_api* verdolina_speech_api(void) { return &kApi; }
