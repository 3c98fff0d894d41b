// Reading what the page library sends back for a page of 300 inputs.
#include <benchmark/benchmark.h>

#include <QString>

#include "platform/html/PageReplies.h"

namespace korvane::bench {
namespace {

// Builds a status object line, then a JSON array of 300 ten-column rows whose form column changes
// every ten rows; for example, row 25 gets step2.asp.
QString ReplyOf300Rows() {
  QString text = QStringLiteral(
      "{\"wrote\":0,\"lost\":0,\"changed\":[],\"ok\":[1,\"file:///inputs300.html\",0,[]]}\n[[");
  for (int i = 0; i < 300; ++i) {
    if (i > 0) text += QLatin1Char(',');
    text += QStringLiteral(
                "[\"text\",\"f%1\",\"field%1\",\"\",\"1\",\"step%2.asp\",\"0\",\"\",\"\",\"\"]")
                .arg(i)
                .arg(i / 10);
  }
  return text + QStringLiteral("]]");
}

void BM_ParsePageReply(benchmark::State& state) {
  const QString text = ReplyOf300Rows();
  for (auto _ : state) benchmark::DoNotOptimize(html::ParsePageReply(text));
  // Counts UTF-16 code units, which equal bytes here because every character is ASCII.
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ParsePageReply)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvane::bench
