#pragma once

class QTextDocument;

// Where the proposal's sections start: after the cover page and after every Contents page
// (of any kind) that comes before the first section. Everything before it is front matter.
// Reads structure only; 0 for a document without cover and Contents.
int body_start_position(const QTextDocument& Document);
