#pragma once

#include <QObject>

class MakerContext;
class MakerPages;
class MakerViewLoading;

// The ribbon's "Theme ▾" command: the theme picker over the open proposal, then the chosen
// theme applied without changing a word: the fonts (unless an imported document keeps its
// own), every visual of the store drawn again in the theme's colours and the theme's
// margins, told to the open proposal as a structural change (the first pages are settled
// again and the proposal saved at once). The fonts and the pictures
// are one undo step each; undo never takes back the record's theme, flag or margins.
// GUI thread only.
class ThemeCommand : public QObject {
    Q_OBJECT

public:
    ThemeCommand(MakerContext& Document, MakerViewLoading& Loading, MakerPages& Pages, QObject* Parent = nullptr);

    // Runs the picker modally over the screen and applies what it answers. Errors of a
    // step pass on, leaving what the earlier steps changed.
    void on_theme_clicked();

private:
    MakerContext& _document;
    MakerViewLoading& _loading;
    MakerPages& _pages;
};
