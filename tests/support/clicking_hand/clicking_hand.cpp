// A hand for the tests that start the program: loaded into it as a Qt generic plugin
// (QT_QPA_GENERIC_PLUGINS=clicking_hand, its folder's parent on QT_PLUGIN_PATH), it
// clicks, once, the first visible button whose text is CLICKING_HAND_BUTTON, as a person
// would once the window shows it. The program itself knows nothing of it.
#include <QAbstractButton>
#include <QApplication>
#include <QGenericPlugin>
#include <QTimer>

namespace {

constexpr int LOOK_INTERVAL_MS = 100;

}  // namespace

class ClickingHandPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "clicking_hand.json")

public:
    QObject* create(const QString& /*Key*/, const QString& /*Parameters*/) override {
        const QString Label = qEnvironmentVariable("CLICKING_HAND_BUTTON");
        // Qt deletes what create() returns when the application goes.
        auto* Look = new QTimer;
        if (Label.isEmpty()) {
            return Look;
        }
        // A rail folded to its icons is clicked by the icon that names the screen.
        QObject::connect(Look, &QTimer::timeout, Look, [Look, Label] {
            for (QWidget* Widget : QApplication::allWidgets()) {
                auto* Button = qobject_cast<QAbstractButton*>(Widget);
                if (Button != nullptr && Button->isVisible() && Button->isEnabled() &&
                    (Button->text() == Label || Button->accessibleName() == Label)) {
                    Look->stop();
                    Button->click();
                    return;
                }
            }
        });
        Look->start(LOOK_INTERVAL_MS);
        return Look;
    }
};

#include "clicking_hand.moc"
