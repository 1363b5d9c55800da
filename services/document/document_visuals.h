#pragma once

#include <QString>
#include <optional>
#include <tuple>
#include <utility>

class QTextDocument;

// Pictures drawn by the program's visual store live in the document as image characters
// whose image name is the file URL of a store file "tmv-<12 hex digits>-<revision>.png".

// (visual id, revision) for an image name that is one of the store's pictures: a file URL
// or a path whose file name has the store's form (any folders in front); else nothing.
std::optional<std::pair<QString, int>> parse_visual_source(const QString& Source);

// The store picture at Position or just before it, as (position of the image character,
// visual id, revision): the character after Position is tried first, then the one after
// Position - 1, so a click on either side of a picture finds it.
std::optional<std::tuple<int, QString, int>> visual_at(const QTextDocument& Document, int Position);
