#include "app/engine_arguments.h"

#include <QtGlobal>

#include <cstring>

namespace {

constexpr char kEngineArguments[] = "--webEngineArgs";
constexpr char kFlagsVariable[] = "QTWEBENGINE_CHROMIUM_FLAGS";

} // namespace

EngineArguments::EngineArguments(int argc, char **argv, Startup::Drawing drawing)
{
    int engine = 1;
    while (engine < argc && std::strcmp(argv[engine], kEngineArguments) != 0)
        ++engine;
    m_added = {kEngineArguments};
    m_added += ownFlags(drawing);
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

QList<QByteArray> EngineArguments::ownFlags(Startup::Drawing drawing)
{
    // Chromium's log lines, fatal ones only. No zygote for processes without a sandbox: the engine starts
    // none of those here (its GPU and network parts run inside the program), so that zygote only held
    // memory; renderers still come from the sandboxed one. The program's pages run no script: V8 may keep
    // to its smallest set-up (without WebAssembly, which lite mode would otherwise turn off with a warning on
    // the terminal).
    QList<QByteArray> flags = {"--log-level=3", "--no-unsandboxed-zygote", "--js-flags=--lite-mode --no-expose-wasm"};
    // Rasterising and compositing in software, as Qt Quick draws (Startup::prepareProcess).
    if (drawing == Startup::Drawing::Software)
        flags += "--disable-gpu";
    return flags;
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
