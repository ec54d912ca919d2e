// The connection transport's stream reassembly: a 10,000-byte envelope read
// in one chunk and byte by byte, against one parse of the same envelope.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/strings/string_view.h"
#include "invalidations/stream_body_reader.h"
#include "vantor/rpc/stream_body.pb.h"
#include "vantor/sparrine/kmq/connection/v1alpha1/connection_api.pb.h"

namespace pelko::invalidations::internal {
namespace {

constexpr size_t kEnvelopeSize = 10000;

// A StreamBody field of kEnvelopeSize bytes holding one message.
std::string Envelope() {
  vantor::sparrine::kmq::connection::v1alpha1::ConnectDownstreamResponse
      response;
  response.mutable_message()->set_topic("Haldo");
  // The envelope's, entry's and message's tags and 2-byte lengths, and the
  // topic field, take 16 bytes.
  response.mutable_message()->set_message_id(
      std::string(kEnvelopeSize - 16, 'i'));
  vantor::rpc::StreamBody body;
  body.add_messages(response.SerializeAsString());
  return body.SerializeAsString();
}

void SetBytesProcessed(benchmark::State& state, size_t bytes) {
  if (bytes != kEnvelopeSize) state.SkipWithError("envelope of another size");
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

void BM_ParseFromString(benchmark::State& state) {
  const std::string envelope = Envelope();
  vantor::rpc::StreamBody body;
  for (auto _ : state) {
    benchmark::DoNotOptimize(body.ParseFromString(envelope));
  }
  SetBytesProcessed(state, envelope.size());
}
BENCHMARK(BM_ParseFromString);

void BM_ReadInOneChunk(benchmark::State& state) {
  const std::string envelope = Envelope();
  StreamBodyReader reader;
  size_t bodies = 0;
  for (auto _ : state) {
    reader.Read(envelope, [&](const vantor::rpc::StreamBody&) { ++bodies; });
  }
  benchmark::DoNotOptimize(bodies);
  SetBytesProcessed(state, envelope.size());
}
BENCHMARK(BM_ReadInOneChunk);

void BM_ReadByteByByte(benchmark::State& state) {
  const std::string envelope = Envelope();
  const absl::string_view bytes = envelope;
  StreamBodyReader reader;
  size_t bodies = 0;
  for (auto _ : state) {
    for (size_t i = 0; i < bytes.size(); ++i) {
      reader.Read(bytes.substr(i, 1),
                  [&](const vantor::rpc::StreamBody&) { ++bodies; });
    }
  }
  benchmark::DoNotOptimize(bodies);
  SetBytesProcessed(state, envelope.size());
}
BENCHMARK(BM_ReadByteByByte);

}  // namespace
}  // namespace pelko::invalidations::internal
