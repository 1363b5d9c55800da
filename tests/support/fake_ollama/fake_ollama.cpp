// A stand-in for the model server's command-line program, named "ollama" and put first on
// PATH by the tests. It never downloads or runs a model.
//
//   ollama serve   runs the stand-in model server where OLLAMA_HOST points, with the
//                  models listed in FAKE_OLLAMA_MODELS (comma-separated), until SIGTERM.
//                  FAKE_OLLAMA_SERVE=silent: never answers (listens on nothing).
//                  FAKE_OLLAMA_IGNORE_TERM=1: SIGTERM is ignored (only SIGKILL ends it).
//                  FAKE_OLLAMA_KEEP_CHILD=1: keeps a child process in its group, as the
//                  real server keeps its model runner.
//                  For walks through the program: FAKE_OLLAMA_CHAT_TEXT is every chat
//                  reply's text, streamed a word every FAKE_OLLAMA_CHAT_GAP_MS; with
//                  FAKE_OLLAMA_CHAT_STALL_AFTER=N a streamed reply goes silent after N
//                  words and keeps its connection open; FAKE_OLLAMA_REQUEST_LOG names a file
//                  that gets a line "<time> METHOD PATH" for every request answered.
//   ollama rm ...  records its arguments and ends.
//
// With FAKE_OLLAMA_RECORD_DIR set, "serve" writes serve.pid, child.pid and serve.env there
// and appends its process id to serve.log
// (OLLAMA_MODELS, OLLAMA_MAX_LOADED_MODELS, OLLAMA_NUM_PARALLEL and FAKE_OLLAMA_MARKER as
// it received them), and "rm" appends one line per call to rm.log.
#include <unistd.h>
#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <QUrl>
#include <csignal>
#include <cstdlib>
#include <memory>

#include "platform/ai/ollama_client.h"
#include "tests/support/model_server_stub.h"

namespace {

volatile std::sig_atomic_t IS_TERMINATED = 0;

void on_terminate(int) {
    IS_TERMINATED = 1;
}

QString record_dir() {
    return qEnvironmentVariable("FAKE_OLLAMA_RECORD_DIR");
}

void record(const QString& Name, const QByteArray& Text, bool IsAppended = false) {
    if (record_dir().isEmpty()) {
        return;
    }
    QFile File(QDir(record_dir()).filePath(Name));
    if (File.open(IsAppended ? QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate)) {
        File.write(Text);
    }
}

void install_term_handler() {
    if (qEnvironmentVariable("FAKE_OLLAMA_IGNORE_TERM") == QLatin1String("1")) {
        std::signal(SIGTERM, SIG_IGN);
    } else {
        std::signal(SIGTERM, &on_terminate);
    }
}

void script_chat(ModelServerStub& Server) {
    const QString Text = qEnvironmentVariable("FAKE_OLLAMA_CHAT_TEXT");
    if (Text.isEmpty()) {
        return;
    }
    Server.set_chat_text(Text);
    const int GapMs = qEnvironmentVariableIntValue("FAKE_OLLAMA_CHAT_GAP_MS");
    const int StallAfter = qEnvironmentVariableIntValue("FAKE_OLLAMA_CHAT_STALL_AFTER");
    if (GapMs <= 0 && StallAfter <= 0) {
        return;  // the built-in answer, streamed or whole as asked
    }
    QStringList Pieces;
    for (const QString& Word : Text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Pieces.append((Pieces.isEmpty() ? QString() : QStringLiteral(" ")) + Word);
        if (StallAfter > 0 && Pieces.size() == StallAfter) {
            break;
        }
    }
    Server.set_reply("POST", "/api/chat",
                     ModelServerStub::streamed_chat(Pieces, QStringLiteral("stop"), GapMs, StallAfter > 0));
}

int serve() {
    install_term_handler();
    record(QStringLiteral("serve.pid"), QByteArray::number(::getpid()));
    record(QStringLiteral("serve.log"), QByteArray::number(::getpid()) + '\n', true);
    QByteArray Env;
    for (const char* Name :
         {"OLLAMA_MODELS", "OLLAMA_MAX_LOADED_MODELS", "OLLAMA_NUM_PARALLEL", "FAKE_OLLAMA_MARKER"}) {
        Env += QByteArray(Name) + '=' + qgetenv(Name) + '\n';
    }
    record(QStringLiteral("serve.env"), Env);
    if (qEnvironmentVariable("FAKE_OLLAMA_KEEP_CHILD") == QLatin1String("1")) {
        const pid_t Child = ::fork();
        if (Child == 0) {
            // The "runner": stays in the server's process group until it is killed.
            while (IS_TERMINATED == 0) {
                ::pause();
            }
            ::_exit(0);
        }
        record(QStringLiteral("child.pid"), QByteArray::number(Child));
    }
    std::unique_ptr<ModelServerStub> Server;
    if (qEnvironmentVariable("FAKE_OLLAMA_SERVE") != QLatin1String("silent")) {
        const quint16 Port = static_cast<quint16>(QUrl(ollama_host()).port(OLLAMA_DEFAULT_PORT));
        Server = std::make_unique<ModelServerStub>(Port);
        const QString Models = qEnvironmentVariable("FAKE_OLLAMA_MODELS");
        Server->set_models(Models.isEmpty() ? QStringList() : Models.split(QLatin1Char(',')));
        script_chat(*Server);
    }
    const QString RequestLog = qEnvironmentVariable("FAKE_OLLAMA_REQUEST_LOG");
    qsizetype Logged = 0;
    while (IS_TERMINATED == 0) {
        ::usleep(20 * 1000);
        if (Server && !RequestLog.isEmpty()) {
            const QList<ModelServerStub::Request> Requests = Server->requests();
            QFile Log(RequestLog);
            if (Requests.size() > Logged && Log.open(QIODevice::Append)) {
                for (; Logged < Requests.size(); ++Logged) {
                    Log.write(QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                              Requests[Logged].Method + ' ' + Requests[Logged].Path + '\n');
                }
            }
        }
    }
    return 0;
}

}  // namespace

int main(int Argc, char** Argv) {
    const QByteArray Command = Argc > 1 ? QByteArray(Argv[1]) : QByteArray();
    if (Command == "serve") {
        return serve();
    }
    if (Command == "rm") {
        QByteArray Line;
        for (int Index = 1; Index < Argc; ++Index) {
            Line += (Index > 1 ? " " : "") + QByteArray(Argv[Index]);
        }
        record(QStringLiteral("rm.log"), Line + '\n', true);
        return 0;
    }
    return 1;
}
