#pragma once

#include <QByteArrayView>
#include <QString>

// The five level pages: stored scrambled in the resources "CUSTOM" 101..105, written out as
// LevelN.htm in the program folder when first shown in a run.
namespace LevelPages {

// The page text of the resource R (level + 101). The last six bytes of a resource are not page text;
// a missing resource or one of six bytes or fewer gives an empty text.
QString Page_Decode(qint16 resourceNumber);

// The page text of stored bytes: all but the last six, unscrambled.
QString pageFromStored(QByteArrayView stored);

// Where the page file of a level lives.
QString pageFilePath(const QString &folder, int level);

// Writes the page file of the level unless a regular file of that name is there; returns its path, or an
// empty string when there is no page to show: it could not be written, or something that is not a regular
// file (a folder, or a link, FIFO, ... that could not be removed) holds the name.
QString writeIfMissing(const QString &folder, int level);

// Deletes the page files Level0.htm to Level4.htm of the folder, whatever the case of their names and
// whatever they are but folders (a link itself, not its target), ignoring failures. Every other file stays.
void killPageFiles(const QString &folder);

// The authoring command: 1/LevelN.htm -> 1/LevelN.htm.txt (Text_Code of the input, then CR LF).
// A missing input is skipped.
void authorStoredPages(const QString &folder);

} // namespace LevelPages
