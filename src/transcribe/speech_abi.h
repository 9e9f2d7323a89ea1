/* The C interface between the program and the speech plugin: the one shared
 * library of the downloadable speech component, which carries the audio
 * decoder and the recognition engine with their own dependencies. The
 * program never links the plugin; it opens it by full path and asks its one
 * exported function for this table. A plugin of another ABI version is
 * refused before anything else in it is called.
 *
 * Every text is UTF-8 and every path a full path. A call that fails returns
 * a status other than VSP_OK and fills the error record; the plugin never
 * lets a C++ exception out and never touches the network. */
#ifndef VERDOLINA_SPEECH_ABI_H
#define VERDOLINA_SPEECH_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VSP_ABI_VERSION 1u
#define VSP_ENTRY "verdolina_speech_api"

enum {
    VSP_OK = 0,
    VSP_FAILED = 1,      /* any other failure; see the error record */
    VSP_UNREADABLE = 2,  /* the decoder cannot open the file */
    VSP_NO_AUDIO = 3,    /* the container holds no audio stream */
    VSP_DAMAGED = 4,     /* more than 1000 packets failed to decode */
    VSP_CANCELLED = 5,   /* the cancel or segment callback asked to stop */
    VSP_UNKNOWN = 6      /* audio_duration: not known */
};

typedef struct vsp_error {
    char type[64];   /* the failure's type name, e.g. "InvalidDataError" */
    char text[448];  /* diagnostic text, for the log only */
} vsp_error;

typedef struct vsp_audio vsp_audio;
typedef struct vsp_model vsp_model;

/* One recognised utterance; times in seconds from the first sample given. */
typedef struct vsp_segment {
    double start;
    double end;
    const char* text; /* valid during the callback only */
} vsp_segment;

/* Return non-zero to stop recognition (it then ends with VSP_CANCELLED). */
typedef int (*vsp_segment_fn)(void* user, const vsp_segment* segment);
typedef int (*vsp_cancel_fn)(void* user);

typedef struct vsp_api {
    uint32_t abi_version; /* VSP_ABI_VERSION */
    const char* build_tag; /* ABI and toolchain the plugin was built for */

    /* Audio as 16 kHz mono float samples in [-1, 1]. Local files only. */
    int (*audio_open)(const char* path, vsp_audio** out, vsp_error* err);
    /* Up to `capacity` samples into `out`; *got = 0 at the end. */
    int (*audio_read)(vsp_audio* audio, float* out, size_t capacity, size_t* got, vsp_error* err);
    void (*audio_close)(vsp_audio* audio);
    /* Seconds, or VSP_UNKNOWN. */
    int (*audio_duration)(const char* path, double* seconds, vsp_error* err);

    /* CUDA devices the inference runtime sees; negative on error. */
    int (*cuda_device_count)(void);
    /* A model from a local folder; device "cuda" or "cpu", compute type
     * "float16", "int8_float16" or "int8". */
    int (*model_open)(const char* folder, const char* device, const char* compute_type, int threads,
                      vsp_model** out, vsp_error* err);
    void (*model_close)(vsp_model* model);
    /* Recognises `n` samples; `options` is a JSON object (language, task,
     * beam_size, vad_filter, vad_parameters, condition_on_previous_text,
     * temperature). Segments are handed over as they are recognised. */
    int (*transcribe)(vsp_model* model, const float* samples, size_t n, const char* options,
                      vsp_segment_fn on_segment, vsp_cancel_fn should_cancel, void* user, vsp_error* err);
} vsp_api;

typedef const vsp_api* (*vsp_entry_fn)(void);

#ifdef __cplusplus
}
#endif

#endif
