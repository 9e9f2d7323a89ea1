// The audio worker of the tests and benchmarks: what the program runs with
// "--audio-worker", without the rest of the program.
#include "transcribe/audio.h"

int main()
{
    return verdolina::transcribe::run_audio_worker();
}
