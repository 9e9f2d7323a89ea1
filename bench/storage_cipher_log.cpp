// Field-cipher throughput and masked log lines per second.
#include "logs/log.h"
#include "storage/field_cipher.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

using namespace verdolina;

namespace {

void BM_FieldEncrypt(benchmark::State& state)
{
    const storage::FieldCipher cipher(QByteArray(32, 'f'));
    const QByteArray data(state.range(0), 'x');
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.encrypt(data, "17:3"));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FieldEncrypt)->Arg(64)->Arg(4096)->Arg(1 << 20);

void BM_FieldDecrypt(benchmark::State& state)
{
    const storage::FieldCipher cipher(QByteArray(32, 'f'));
    const QByteArray blob = cipher.encrypt(QByteArray(state.range(0), 'x'), "17:3");
    for (auto _ : state)
        benchmark::DoNotOptimize(cipher.decrypt(blob, "17:3"));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_FieldDecrypt)->Arg(64)->Arg(4096)->Arg(1 << 20);

// A typical line with a name, a phone number and an address to mask, written
// through the rotating file of a temporary logs folder.
void BM_MaskedLogLine(benchmark::State& state)
{
    testing::TempDir dir;
    logs::setup_logging(dir.path());
    auto log = logs::get_logger("bench");
    std::int64_t i = 0;
    for (auto _ : state)
        log->info("task {} step ocr: client Иванов Иван, tel +7 (912) 345-67-89, mail ivan@mail.ru, page {}", i++, 3);
    log->flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MaskedLogLine);

} // namespace
