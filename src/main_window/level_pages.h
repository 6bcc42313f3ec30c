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

// Writes the page file of the level unless a file of that name is there; returns its path either way.
// A file that cannot be written is left alone: the caller shows whatever is (or is not) there.
QString writeIfMissing(const QString &folder, int level);

// Deletes every *.htm directly in the folder, ignoring failures; nothing else is touched.
void killPageFiles(const QString &folder);

// The authoring command: 1/LevelN.htm -> 1/LevelN.htm.txt (Text_Code of the input, then CR LF).
// A missing input is skipped.
void authorStoredPages(const QString &folder);

} // namespace LevelPages
