#pragma once

#include <QString>

// Hands a link to the shell through the ANSI code page. Only http, https, mailto and wmk links go on:
// links come from the network, so anything else (a path, file:, javascript:, an empty text) is dropped.
void Open_Link(const QString &text);

// True when Open_Link would hand the text on.
bool isOpenableLink(QStringView text);
