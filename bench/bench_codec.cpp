// The codec's hot routines beside what Qt does with the same bytes.
#include "codec/codec.h"
#include "main_window/level_pages.h"
#include "ratio.h"

#include <QByteArray>
#include <QResource>
#include <QString>

#include <benchmark/benchmark.h>

namespace {

// A page of 32 KB, stored as the program stores its level pages (resource 110 of this benchmark). A figure
// without a goal: a table lookup per byte, once per level and run, against Qt widening bytes with SIMD.
void PageDecode(benchmark::State &state)
{
    const QResource resource(QStringLiteral(":/CUSTOM/110"));
    const QByteArray bytes(reinterpret_cast<const char *>(resource.data()), resource.size());
    Ratio::runPair(
        state, "Page_Decode of 32 KB", 0, [&] { benchmark::DoNotOptimize(QString::fromLatin1(bytes)); },
        [&] { benchmark::DoNotOptimize(LevelPages::Page_Decode(110)); });
}

void DecodeStored(benchmark::State &state)
{
    const QResource resource(QStringLiteral(":/CUSTOM/110"));
    const QByteArray bytes(reinterpret_cast<const char *>(resource.data()), resource.size());
    Ratio::runPair(
        state, "decodeStored of 32 KB", 0, [&] { benchmark::DoNotOptimize(QString::fromLatin1(bytes)); },
        [&] { benchmark::DoNotOptimize(decodeStored(bytes)); });
}

QString requestText()
{
    QString text;
    while (text.size() < 1024)
        text += QStringLiteral("nokvn4olr1dh8z39km0ps31873pp4dqh:Z123456789012:0A1B2C3D Имя страницы ");
    text.truncate(1024);
    return text;
}

void HexCode(benchmark::State &state)
{
    const QString text = requestText();
    const QByteArray bytes = text.toUtf8().left(1024);
    Ratio::runPair(
        state, "Hex_Code of 1 KB", 3.0, [&] { benchmark::DoNotOptimize(bytes.toHex()); },
        [&] { benchmark::DoNotOptimize(Hex_Code(text)); });
}

BENCHMARK(PageDecode)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeStored)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(HexCode)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    return Ratio::runAll(argc, argv, "codec");
}
