#include "app/engine_arguments.h"

#include <QtGlobal>

#include <cstring>

namespace {

constexpr char kEngineArguments[] = "--webEngineArgs";
constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

EngineArguments::EngineArguments(int argc, char **argv)
{
    int engine = 1;
    while (engine < argc && std::strcmp(argv[engine], kEngineArguments) != 0)
        ++engine;
    // Chromium's log lines, fatal ones only; a --log-level given later wins.
    m_added = {kEngineArguments, "--log-level=3"};
    m_added += splitFlags(qgetenv(kFlagsVariable));
    qunsetenv(kFlagsVariable);

    m_values.assign(argv, argv + engine);
    for (QByteArray &added : m_added)
        m_values.push_back(added.data());
    for (int i = engine + 1; i < argc; ++i)
        m_values.push_back(argv[i]);
    m_count = int(m_values.size());
    m_values.push_back(nullptr);
}

QList<QByteArray> EngineArguments::splitFlags(const QByteArray &flags)
{
    QList<QByteArray> split;
    QByteArray current;
    bool inWord = false;
    bool quoted = false;
    for (const char c : flags) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (c == ' ' && !quoted) {
            if (inWord)
                split.append(current);
            current.clear();
            inWord = false;
        } else {
            current.append(c);
            inWord = true;
        }
    }
    if (!current.isEmpty())
        split.append(current);
    return split;
}
