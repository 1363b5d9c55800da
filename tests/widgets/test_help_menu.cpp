#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QUrl>
#include <functional>

#include "desktop/shortcuts.h"
#include "tests/support/url_catcher.h"
#include "utils/constants.h"
#include "widgets/dialogs.h"
#include "widgets/feedback.h"
#include "widgets/help_menu.h"

namespace {

QStringList row_texts(const QMenu* Menu) {
    QStringList Rows;
    for (const QAction* Action : Menu->actions()) {
        Rows.append(Action->isSeparator() ? QStringLiteral("---") : Action->text());
    }
    return Rows;
}

QStringList label_texts(const QWidget& Dialog) {
    QStringList Texts;
    for (const QLabel* Label : Dialog.findChildren<QLabel*>()) {
        Texts.append(Label->text());
    }
    return Texts;
}

QAction* action_named(const QMenu* Menu, const QString& Text) {
    for (QAction* Action : Menu->actions()) {
        if (Action->text() == Text) {
            return Action;
        }
    }
    return nullptr;
}

const QString EXPECTED_QUERY =
    QStringLiteral("subject=Tallowmere%20support&body=%0A%0A--%0ATallowmere%20Version%201.0.0");

}  // namespace

TEST(HelpMenu, AppendsHowToAboutAndContactWithNoMenuRole) {
    QMainWindow Window;
    Window.menuBar()->addMenu(QStringLiteral("&File"));
    QMenu* Menu = install_help_menu(&Window);
    EXPECT_EQ(Menu->title(), QStringLiteral("&Help"));
    const QList<QAction*> Menus = Window.menuBar()->actions();
    ASSERT_EQ(Menus.size(), 2);
    EXPECT_EQ(Menus.last()->menu(), Menu);
    EXPECT_EQ(row_texts(Menu), (QStringList{QStringLiteral("How to\u2026"), QStringLiteral("---"),
                                            QStringLiteral("About Tallowmere"), QStringLiteral("Contact us\u2026")}));
    for (const QAction* Action : Menu->actions()) {
        if (!Action->isSeparator()) {
            EXPECT_EQ(Action->menuRole(), QAction::NoRole) << Action->text().toStdString();
            EXPECT_EQ(Action->parent(), &Window);
            // How to answers the platform's Help key; the others have none.
            EXPECT_EQ(Action->shortcut(),
                      Action == Menu->actions().first() ? key_sequence(::Action::HELP) : QKeySequence());
        }
    }
    EXPECT_EQ(Menu->actions().first()->toolTip(),
              QStringLiteral("Videos and articles on using Tallowmere, in your browser"));

    // A second call appends a second, identical menu.
    QMenu* Again = install_help_menu(&Window);
    EXPECT_NE(Again, Menu);
    EXPECT_EQ(Window.menuBar()->actions().size(), 3);
    EXPECT_EQ(row_texts(Again), row_texts(Menu));

    // A window without a menu bar gets one with Help alone.
    QMainWindow Bare;
    install_help_menu(&Bare);
    EXPECT_EQ(Bare.menuBar()->actions().size(), 1);
}

TEST(HelpMenu, HowToOpensThePageInTheBrowser) {
    QMainWindow Window;
    QMenu* Menu = install_help_menu(&Window);
    UrlCatcher Https(QStringLiteral("https"));
    Menu->actions().first()->trigger();
    ASSERT_EQ(Https.Urls.size(), 1);
    EXPECT_EQ(Https.Urls.first(), QUrl(QString::fromLatin1(HOW_TO_URL)));
}

TEST(HelpMenu, ThePlatformsHelpKeyOpensThePageAndShowsBesideTheEntry) {
    QMainWindow Window;
    QMenu* Menu = install_help_menu(&Window);
    Window.show();
    QApplication::setActiveWindow(&Window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Window));
    QAction* HowTo = Menu->actions().first();
    EXPECT_EQ(HowTo->shortcut(), key_sequence(Action::HELP));
    EXPECT_FALSE(HowTo->shortcut().isEmpty());
    UrlCatcher Https(QStringLiteral("https"));
    QTest::keySequence(&Window, key_sequence(Action::HELP));
    ASSERT_EQ(Https.Urls.size(), 1);
    EXPECT_EQ(Https.Urls.first(), QUrl(QString::fromLatin1(HOW_TO_URL)));
}

TEST(HelpMenu, EachChoiceBuildsANewModalDialogOverTheWindow) {
    QMainWindow Window;
    QMenu* Menu = install_help_menu(&Window);
    QStringList Opened;
    int Reused = 0;
    const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
        EXPECT_EQ(Dialog.parent(), &Window);
        Reused += Dialog.property("SeenByTest").isValid() ? 1 : 0;
        Dialog.setProperty("SeenByTest", true);
        Opened.append(QString::fromLatin1(Dialog.metaObject()->className()) + QLatin1Char(':') + Dialog.windowTitle());
        return static_cast<int>(QDialog::Rejected);
    }});
    for (int Round = 0; Round < 2; ++Round) {
        action_named(Menu, QStringLiteral("About Tallowmere"))->trigger();
        action_named(Menu, QStringLiteral("Contact us\u2026"))->trigger();
    }
    EXPECT_EQ(Opened, (QStringList{
                          QStringLiteral("AboutDialog:About Tallowmere"), QStringLiteral("ContactDialog:Contact us"),
                          QStringLiteral("AboutDialog:About Tallowmere"), QStringLiteral("ContactDialog:Contact us")}));
    EXPECT_EQ(Reused, 0);
    EXPECT_TRUE(Window.findChildren<QDialog*>().isEmpty());
}

// Without a browser or mail program a person is told so and gets the address to copy;
// with one, nothing is shown.
TEST(HelpMenu, ALinkNoProgramTakesIsShownToCopy) {
    QMainWindow Window;
    QMenu* Menu = install_help_menu(&Window);
    ContactDialog Contact(&Window);
    const struct {
        const char* Name;
        std::function<void()> Choose;
        QString Title;
        QString Address;
        QString Scheme;
        QWidget* Parent;
    } Cases[] = {
        {"How to", [&] { Menu->actions().first()->trigger(); }, QString::fromLatin1(NO_BROWSER_TITLE),
         QString::fromLatin1(HOW_TO_URL), QStringLiteral("https"), &Window},
        {"Write email", [&] { Contact.write_button->click(); }, QString::fromLatin1(NO_MAIL_PROGRAM_TITLE),
         QString::fromLatin1(SUPPORT_EMAIL), QStringLiteral("mailto"), &Contact},
    };
    for (const auto& Case : Cases) {
        for (const bool IsOpened : {false, true}) {
            QList<QUrl> Handed;
            const ScopedUrlOpener Desktop([&](const QUrl& Url) {
                Handed.append(Url);
                return IsOpened;
            });
            int Shown = 0;
            const ScopedDialogHandlers Handlers({.Exec = [&](QDialog& Dialog) {
                ++Shown;
                EXPECT_EQ(Dialog.parent(), Case.Parent) << Case.Name;
                EXPECT_EQ(Dialog.windowTitle(), Case.Title) << Case.Name;
                // The address is on screen whole and can be selected to copy.
                bool IsSelectable = false;
                for (const QLabel* Label : Dialog.findChildren<QLabel*>()) {
                    if (Label->text().contains(Case.Address)) {
                        IsSelectable = Label->textInteractionFlags().testFlag(Qt::TextSelectableByMouse) &&
                                       Label->textInteractionFlags().testFlag(Qt::TextSelectableByKeyboard);
                    }
                }
                EXPECT_TRUE(IsSelectable) << Case.Name << ": " << label_texts(Dialog).join('|').toStdString();
                return static_cast<int>(QMessageBox::Ok);
            }});
            Case.Choose();
            ASSERT_EQ(Handed.size(), 1) << Case.Name;
            EXPECT_EQ(Handed.first().scheme(), Case.Scheme) << Case.Name;
            EXPECT_EQ(Shown, IsOpened ? 0 : 1) << Case.Name << (IsOpened ? " opened" : " not opened");
        }
    }
}

TEST(AboutDialog, NamesTheProgramItsVersionAndTheAssistantsRuntime) {
    AboutDialog Dialog;
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("About Tallowmere"));
    EXPECT_EQ(Dialog.minimumWidth(), 380);
    EXPECT_EQ(label_texts(Dialog),
              (QStringList{QStringLiteral("Tallowmere"), QStringLiteral("Offline-first grant proposals"),
                           QStringLiteral("Version 1.0.0"), QString::fromUtf8(APP_COPYRIGHT),
                           QStringLiteral("Tallowmere Quillet writes on this computer through the Ollama runtime "
                                          "(MIT License).")}));
    EXPECT_EQ(Dialog.version_label->text(), QStringLiteral("Version 1.0.0"));
    const QList<QLabel*> Labels = Dialog.findChildren<QLabel*>();
    EXPECT_EQ(Labels.at(0)->styleSheet(), QStringLiteral("font-weight:600; font-size:18px; color:#171717;"));
    EXPECT_FALSE(Labels.at(0)->wordWrap());
    EXPECT_FALSE(Labels.at(2)->wordWrap());
    EXPECT_EQ(Labels.at(4)->styleSheet(), QStringLiteral("color:#666666; font-size:12px;"));
    EXPECT_TRUE(Labels.at(4)->wordWrap());

    Dialog.show();
    Dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(Dialog.isVisible());
}

TEST(ContactDialog, WriteEmailOpensThePreparedMailFromButtonLinkAndEnter) {
    UrlCatcher Mail(QStringLiteral("mailto"));
    ContactDialog Dialog;
    EXPECT_EQ(Dialog.windowTitle(), QStringLiteral("Contact us"));
    EXPECT_EQ(label_texts(Dialog).first(), QStringLiteral("Contact us"));
    EXPECT_EQ(Dialog.email_label->textFormat(), Qt::RichText);
    EXPECT_FALSE(Dialog.email_label->openExternalLinks());
    EXPECT_TRUE(Dialog.write_button->isDefault());
    Dialog.show();
    QApplication::setActiveWindow(&Dialog);

    Dialog.write_button->click();
    emit Dialog.email_label->linkActivated(QStringLiteral("mailto:") + QString::fromUtf8(SUPPORT_EMAIL));
    QTest::keyClick(&Dialog, Qt::Key_Return);
    ASSERT_EQ(Mail.Urls.size(), 3);
    for (const QUrl& Url : Mail.Urls) {
        EXPECT_EQ(Url.scheme(), QStringLiteral("mailto"));
        EXPECT_EQ(Url.path(), QString::fromUtf8(SUPPORT_EMAIL));
        EXPECT_EQ(Url.query(QUrl::FullyEncoded), EXPECTED_QUERY);
    }
    EXPECT_EQ(support_mail_link(),
              QStringLiteral("mailto:") + QString::fromUtf8(SUPPORT_EMAIL) + QLatin1Char('?') + EXPECTED_QUERY);
    // Writing leaves the dialog open; Escape closes it as rejected.
    EXPECT_TRUE(Dialog.isVisible());
    QTest::keyClick(&Dialog, Qt::Key_Escape);
    EXPECT_FALSE(Dialog.isVisible());
    EXPECT_EQ(Dialog.result(), QDialog::Rejected);
}

TEST(ContactDialog, CopyPutsTheBareAddressOnTheClipboardAndSaysSo) {
    ContactDialog Dialog;
    Dialog.show();
    QGuiApplication::clipboard()->clear();
    for (int Press = 1; Press <= 2; ++Press) {
        Dialog.copy_button->click();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8(SUPPORT_EMAIL));
        const QList<Toast*> Toasts = Dialog.findChildren<Toast*>();
        ASSERT_EQ(Toasts.size(), Press);
        QStringList Texts;
        for (const QLabel* Label : Toasts.last()->findChildren<QLabel*>()) {
            Texts.append(Label->text());
        }
        EXPECT_TRUE(Texts.contains(QStringLiteral("Email address copied.")))
            << Texts.join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(Dialog.isVisible());
}

TEST(ContactDialog, PercentEncodingKeepsOnlyUnreservedCharactersAndSlash) {
    const struct {
        const char* Text;
        const char* Encoded;
    } Cases[] = {
        {"Tallowmere support", "Tallowmere%20support"},
        {"a-b.c_d~e/f", "a-b.c_d~e/f"},
        {"\n&=?#+", "%0A%26%3D%3F%23%2B"},
        {"caf\xc3\xa9", "caf%C3%A9"},
    };
    for (const auto& Case : Cases) {
        EXPECT_EQ(percent_encode(QString::fromUtf8(Case.Text)), QString::fromLatin1(Case.Encoded)) << Case.Encoded;
    }
}
