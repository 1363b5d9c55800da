#pragma once

class QTextBlock;

// Page-break tests on the blocks of the proposal document. Read only.

// True when the block prints nothing: its text without zero-width spaces is empty or
// white space (a picture's U+FFFC always prints), it lies in no table and in no list.
bool _is_blank(const QTextBlock& Block);

// True when the block's own format breaks before it, or when it opens the first cell of a
// table whose format breaks before the table.
bool _has_break_before(const QTextBlock& Block);
