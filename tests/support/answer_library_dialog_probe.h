/*
 * Hands tests the dialog's own widgets by naming its members directly, so a renamed member stops
 * the build here and not a test at run time. The dialog is taken as const, yet the widgets come
 * back changeable, because a const object only fixes the pointers it holds. Tests can therefore
 * type and click through them, but must not delete them or use them after the dialog is gone.
 */
#pragma once

#include "screens/proposal_maker/answers/answer_library_dialog.h"

// What tests see of the answer library that a person cannot: its filters, list, detail
// fields and buttons as the dialog holds them, found without depending on their layout.
class AnswerLibraryDialogProbe {
public:
    static QTextEdit* body_edit(const AnswerLibraryDialog& Dialog) { return Dialog._body_edit; }
    // This is the box itself; a single standard button is reached through its button() method.
    static QDialogButtonBox* button_box(const AnswerLibraryDialog& Dialog) { return Dialog._button_box; }
    static QPushButton* cancel_edit_button(const AnswerLibraryDialog& Dialog) { return Dialog._cancel_edit_button; }
    static QLabel* count_label(const AnswerLibraryDialog& Dialog) { return Dialog._count_label; }
    static QPushButton* delete_button(const AnswerLibraryDialog& Dialog) { return Dialog._delete_button; }
    static QPushButton* duplicate_button(const AnswerLibraryDialog& Dialog) { return Dialog._duplicate_button; }
    static QPushButton* edit_button(const AnswerLibraryDialog& Dialog) { return Dialog._edit_button; }
    static QPushButton* insert_button(const AnswerLibraryDialog& Dialog) { return Dialog._insert_button; }
    static QLineEdit* label_field(const AnswerLibraryDialog& Dialog) { return Dialog._label_field; }
    static QPushButton* new_button(const AnswerLibraryDialog& Dialog) { return Dialog._new_button; }
    static QPushButton* save_button(const AnswerLibraryDialog& Dialog) { return Dialog._save_button; }
    static QLineEdit* search_field(const AnswerLibraryDialog& Dialog) { return Dialog._search_field; }
    // Shares its type with section_filter, so mixing up the detail field and the filter still
    // compiles.
    static QComboBox* section_field(const AnswerLibraryDialog& Dialog) { return Dialog._section_field; }
    static QComboBox* section_filter(const AnswerLibraryDialog& Dialog) { return Dialog._section_filter; }
    // Items taken from this list belong to it, and a pointer to one does not survive the list
    // being cleared.
    static QListWidget* snippet_list(const AnswerLibraryDialog& Dialog) { return Dialog._snippet_list; }
    static QLabel* stamp_label(const AnswerLibraryDialog& Dialog) { return Dialog._stamp_label; }
    static QComboBox* tag_filter(const AnswerLibraryDialog& Dialog) { return Dialog._tag_filter; }
    static QLineEdit* tags_field(const AnswerLibraryDialog& Dialog) { return Dialog._tags_field; }
    static QLabel* title_label(const AnswerLibraryDialog& Dialog) { return Dialog._title_label; }
};
