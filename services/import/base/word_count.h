#pragma once

// whitespace_word_count lives beside split_whitespace.
