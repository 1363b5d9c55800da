#pragma once

// The writing assistant's text sources. Every writing feature asks one interface,
// AiTextProvider, for a section, a rewrite, a raw completion or embeddings and never
// cares what produces them: OfflineTextProvider writes from the deterministic drafting
// aids, QwenTextProvider asks the local model server and falls back to its own offline
// provider whenever the model cannot be used. AiTextProviderFactory is the one place that
// chooses between them.
//
// Model failures never become errors for the callers: a section always comes back as
// text, complete and embed give none. What went wrong is not hidden, though: after each
// section the provider tells how its text was written (by the model, or offline and why),
// so the writer can be told. Every model call blocks its thread: never call them, or the
// factory, on the GUI thread.

#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "models/grant_call.h"
#include "models/ngo_profile.h"
#include "platform/config.h"
#include "platform/locale/region_profile.h"
#include "services/ai/ai_budgets.h"
#include "utils/app_error.h"

class JsonValue;

using EmbeddingVectors = QList<QList<double>>;

inline constexpr double DEFAULT_TEMPERATURE = 0.3;
inline constexpr double REGENERATE_TEMPERATURE = 0.6;
// A chat reply streams in: this long without a chunk (times the speed factor and the calls
// in flight) ends the request, however long the whole reply takes.
inline constexpr double SECTION_TIMEOUT_S = 150.0;
// The longest wait for the first words of a reply, before the speed factor: a model that
// has not begun by then is told as such, well before the wait between words runs out.
inline constexpr double FIRST_WORDS_TIMEOUT_S = 60.0;
// The longest silence of a reply that has begun: the model is then past the server's queue
// and writes a word every second or so, so the wait is its own, however many calls are in
// flight and whichever the model.
inline constexpr double REPLY_SILENCE_TIMEOUT_S = 45.0;
// The longest wait for the model to load before a batch of sections: a load still under way
// then is given up, and the batch's sections are drafted offline with the reason.
inline constexpr double MODEL_LOAD_TIMEOUT_S = 90.0;
inline constexpr double EMBED_TIMEOUT_S = 20.0;
inline constexpr int CONTINUATION_NUM_PREDICT = 600;
inline constexpr int MAX_CONTINUATION_ATTEMPTS = 2;
inline constexpr int MIN_VALID_OUTPUT_CHARS = 20;
inline constexpr int MAX_OUTPUT_CHARS = 6000;

inline constexpr int MIN_REWRITE_INPUT_CHARS = 12;
inline constexpr int MAX_REWRITE_INPUT_CHARS = 4000;
inline constexpr int REWRITE_NUM_PREDICT = 700;
inline constexpr double REWRITE_TEMPERATURE = 0.4;
inline constexpr double REWRITE_MIN_LENGTH_RATIO = 0.4;
inline constexpr double REWRITE_MAX_LENGTH_RATIO = 2.5;
// Characters a rewrite's reply may hold besides the rewrite itself (a preamble, fences).
inline constexpr int REWRITE_WRAPPING_CHARS = 120;
// Characters a reply may hold for each token of its budget before it is not read further.
inline constexpr int REPLY_CHARS_PER_TOKEN_BOUND = 8;

// Creativity level -> temperature: "Low" 0.3, "Medium" 0.45, "High" 0.6.
double creativity_temperature(const QString& Level);

// The model server's endpoints, on its one base address.
QString OLLAMA_CHAT_URL();
QString OLLAMA_EMBED_URL();
QString OLLAMA_LEGACY_EMBED_URL();

// ---- What went wrong -------------------------------------------------------------------

// Why the model's text was not used.
enum class AiFailureKind {
    ServerError,       // the server answered with an error of its own
    ModelMissing,      // the server does not have the model
    ReplyUnreadable,   // garbled, not UTF-8, or broken off before its end
    ServerGone,        // nothing answers at the server's address
    TimedOut,          // no part of the reply came for too long
    NotStarted,        // the model did not begin its reply in time
    PromptTooLarge,    // the request does not fit the model's window
    Blocked,           // the content check refused the prompt or the reply
    NoUsableText,      // the reply held no text worth keeping
    ModelUnavailable,  // the runtime was not ready when the batch began
    LoadTimedOut,      // the model did not finish loading before the batch in time
    TooLong,           // the reply ran past its length bound and was not read further
    WrongLanguage,     // the reply is not in the proposal's language
    BrokenOff,         // the reply's stream ended before its last line
};

struct AiFailure {
    AiFailureKind Kind = AiFailureKind::NoUsableText;
    // The server's own message, or what the program knows of the cause; may be empty.
    QString Detail;
    bool operator==(const AiFailure&) const = default;
};

// The sentence the writer reads about a failure, with the server's own message.
QString failure_text(const AiFailure& Failure);
// The longest wait a server's Retry-After is followed for.
inline constexpr int MAX_SERVER_WAIT_S = 3600;
// What is left of the wait the model server last asked for (a Retry-After with its error),
// in milliseconds; 0 when none is left.
qint64 server_wait_left_ms();
// The detail of a reply that began and then fell silent (a TimedOut failure).
inline const QString STOPPED_MIDWAY_DETAIL = QStringLiteral("it stopped in the middle of its reply");
// Whether a failure's sentence (failure_text) tells of a reply that stopped in its middle.
bool tells_stopped_midway(const QString& FailureText);

// How the last section a provider returned was written.
struct SectionOrigin {
    // Written by the offline drafting aids (or left empty), not by the model.
    bool IsOffline = false;
    // Why the model's text was not used; none when the offline provider was chosen on purpose.
    std::optional<AiFailure> Failure;
    bool operator==(const SectionOrigin&) const = default;
};

// Receives the text of a reply so far while it streams in (on the requesting thread).
using PartialTextHandler = std::function<void(const QString& TextSoFar)>;

// ---- The interface and the offline provider ------------------------------------------

class AiTextProvider {
public:
    AiTextProvider() = default;
    AiTextProvider(const AiTextProvider&) = delete;
    AiTextProvider& operator=(const AiTextProvider&) = delete;
    virtual ~AiTextProvider() = default;

    // The finished plain text of the section, house rules applied; possibly empty.
    virtual QString generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                                     const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate = false,
                                     const QString& SkillText = QString()) = 0;
    // The deterministic wording pass; never calls a model.
    virtual QString polish(const QString& Text,
                           const std::optional<AIWritingPreferences>& Preferences = std::nullopt) = 0;
    // Mode is "rewrite", "paraphrase" or "tone:<Tone>".
    virtual QString rewrite(const QString& Text, const QString& Mode = QStringLiteral("rewrite"),
                            const std::optional<AIWritingPreferences>& Preferences = std::nullopt) = 0;
    virtual void end_batch() {}
    virtual void warm_up() {}
    // One raw model call; none when no model text is to be had.
    virtual std::optional<QString> complete(const QString& SystemPrompt, const QString& UserPrompt, int NumPredict,
                                            double Temperature = DEFAULT_TEMPERATURE);
    // One vector per text; none when this provider cannot embed.
    virtual std::optional<EmbeddingVectors> embed(const QStringList& Texts);
    // Ends the model requests of this provider that are waiting now and makes later ones
    // fail at once, so a worker being torn down never waits out a time-out. An aborted
    // request is a failed request without a log line.
    virtual void abort_requests() {}
    // How the text of the last generate_section was written. Read it on the thread that
    // called generate_section.
    virtual SectionOrigin last_section_origin() const { return {}; }
    // The model's draft of the last generate_section was longer than a section takes: its
    // length in characters (the section kept its whole sentences within MAX_OUTPUT_CHARS).
    virtual std::optional<qsizetype> last_long_reply_chars() const { return std::nullopt; }
    // Receives the raw model text of each section while it streams in; empty for none.
    // Set it before generate_section, on the same thread.
    virtual void set_partial_text_handler(PartialTextHandler) {}

    // The plain text the proposal holds outside the section about to be drafted, one entry
    // per section. The next generate_section drafts against it: no sentence of it is
    // repeated and no filler paragraph it holds is added again. Empty until set.
    void set_document_texts(const QStringList& Texts);
    QStringList document_texts() const;
    // How many figures of the last generate_section are marked "[confirm: ...]" because
    // neither the profile, the grant call nor the prompt gave them; 0 for offline drafts.
    int figures_to_confirm() const { return _figures_to_confirm; }

protected:
    void set_figures_to_confirm(int Count) { _figures_to_confirm = Count; }

private:
    mutable std::mutex _document_lock;
    QStringList _document_texts;
    std::atomic<int> _figures_to_confirm{0};
};

class OfflineTextProvider : public AiTextProvider {
public:
    // Why no model writes; none when the writer switched the model off.
    explicit OfflineTextProvider(std::optional<AiFailure> Reason = std::nullopt);
    SectionOrigin last_section_origin() const override { return {true, _reason}; }

    QString generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                             const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate = false,
                             const QString& SkillText = QString()) override;
    QString polish(const QString& Text, const std::optional<AIWritingPreferences>& Preferences = std::nullopt) override;
    QString rewrite(const QString& Text, const QString& Mode = QStringLiteral("rewrite"),
                    const std::optional<AIWritingPreferences>& Preferences = std::nullopt) override;

private:
    QString _generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                              const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate = false,
                              const QString& SkillText = QString());

    std::optional<AiFailure> _reason;
};

// The last step of every finished section: the closing sweep, the contact placeholders,
// then the house rules, with Earlier (the rest of the proposal) as what was already said.
// A step that fails leaves the text as the steps before made it. A null, empty or blank
// text comes back unchanged.
QString with_house_rules(const QString& Text, const NGOProfile& NgoProfile, const QString& SectionName = QString(),
                         const QStringList& Earlier = {});

// ---- The local-model provider ----------------------------------------------------------

// Why a chat request was not sent or its reply could not be read.
class ChatRequestError : public AppError {
public:
    // KindName is what the AI error log shows after "chat_failed:"; Failure is what the
    // writer is told.
    ChatRequestError(const QString& KindName, const QString& Message,
                     AiFailureKind Failure = AiFailureKind::ReplyUnreadable);
    QString kind_name() const { return _kind; }
    AiFailureKind failure_kind() const { return _failure; }

private:
    QString _kind;
    AiFailureKind _failure;
};

// A reply that stopped before it was finished (the server's reply limit) is cut back to
// its last whole sentence: a broken last sentence goes, and so does a last line that holds
// no sentence end (a cut list item or heading). Empty when nothing whole is left.
QString cut_to_last_whole_sentence(const QString& Text);
// A finished reply whose last prose line ends in a broken clause after whole sentences
// ("We dig wells. Repairs after each monsoon can be") loses that clause, so that no full
// stop is put after it. List items and lines without any sentence end stay as written.
QString drop_broken_last_clause(const QString& Text);

namespace ai_text_provider {

// The chat calls inside their HTTP request right now, across all providers.
int _requests_in_flight();

// The live allocation of one section request: the context window of the memory profile
// the AI runtime reports now, a section reply, the organisation's own identity allowance
// (a stored 0 counts as none), past work when the preferences list some, and the skill
// block when HasSkill. A squeezed budget is recorded in the AI error log as
// "prompt_budget_squeezed:num_ctx=<window>" and returned unchanged.
// NumCtx, when given, is the window of the batch in place of the one reported now; the
// reply kept free is section_reply_tokens of that window.
PromptBudget _budget(const AIWritingPreferences& Preferences, bool HasSkill, std::optional<int> NumCtx = std::nullopt);

// The two prompts of one section request in a window of NumCtx tokens, and the reply room
// they leave. The reply kept free is what the section's word target needs (at most
// section_reply_tokens): the grant call's key points give ground, whole sentences or lines
// at a time, until the prompts leave it; when even the rest of the prompts leave less,
// the words asked for shrink to what the room holds.
struct SectionRequest {
    QString SystemPrompt;
    QString UserPrompt;
    int ReplyTokens = 0;
};
SectionRequest _section_request(const QString& SectionName, const NGOProfile& NgoProfile,
                                const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                                const QString& SkillText, int NumCtx, const std::optional<RegionProfile>& Region);

}  // namespace ai_text_provider

// Counts one chat call in flight for as long as it lives.
class InFlightCall {
public:
    InFlightCall();
    ~InFlightCall();
    InFlightCall(const InFlightCall&) = delete;
    InFlightCall& operator=(const InFlightCall&) = delete;
};

// num_thread for a count of logical processors (0: unknown, counted as 2).
int num_thread_for(int ProcessorCount);
// The time-out of a chat request sent now: SECTION_TIMEOUT_S times the speed factor of
// the runtime's current model times the chat calls in flight (at least 1).
double chat_timeout_seconds();
// The wait for the first words of a chat reply sent now: FIRST_WORDS_TIMEOUT_S scaled as
// chat_timeout_seconds() is, and never longer than it.
double first_words_timeout_seconds();
// The largest reply a window allows for these prompts, or less than MIN_REPLY_TOKENS
// when the prompts leave no room.
int reply_room(int NumCtx, const QString& SystemPrompt, const QString& UserPrompt);

class QwenTextProvider : public AiTextProvider {
    friend class QwenTextProviderProbe;

public:
    explicit QwenTextProvider(const QString& ModelTag);

    QString model_tag() const { return _model_tag; }
    // The longest silence of a reply after its first words (REPLY_SILENCE_TIMEOUT_S unless
    // set); never longer than the wait for the first words.
    double silence_timeout() const { return _silence_timeout_s; }
    void set_silence_timeout(double Seconds) { _silence_timeout_s = Seconds; }
    // The longest wait for the warm-up's load (MODEL_LOAD_TIMEOUT_S unless set).
    void set_load_timeout(double Seconds) { _load_timeout_s = Seconds; }

    QString generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                             const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate = false,
                             const QString& SkillText = QString()) override;
    QString polish(const QString& Text, const std::optional<AIWritingPreferences>& Preferences = std::nullopt) override;
    QString rewrite(const QString& Text, const QString& Mode = QStringLiteral("rewrite"),
                    const std::optional<AIWritingPreferences>& Preferences = std::nullopt) override;
    // Unloads the model when memory is short, and ends the batch's window.
    void end_batch() override;
    // Loads the model with the batch's window (an empty chat), so the first section does not
    // wait for it. A load that does not end within the load's limit is given up: the batch's
    // sections are then drafted offline at once, each with the reason, until end_batch.
    void warm_up() override;
    // The context window of this provider's batch: read from the runtime at the batch's
    // first request (the warm-up, as a rule) and kept until end_batch, so the warm-up and
    // every section of a batch use one window and the model is never reloaded between them.
    int context_window();
    std::optional<QString> complete(const QString& SystemPrompt, const QString& UserPrompt, int NumPredict,
                                    double Temperature = DEFAULT_TEMPERATURE) override;
    std::optional<EmbeddingVectors> embed(const QStringList& Texts) override;
    void abort_requests() override;
    SectionOrigin last_section_origin() const override { return _last_origin; }
    std::optional<qsizetype> last_long_reply_chars() const override { return _last_long_reply_chars; }
    void set_partial_text_handler(PartialTextHandler Handler) override { _on_partial_text = std::move(Handler); }

    // A text longer than MAX_OUTPUT_CHARS is cut to its whole sentences within it, and its
    // length is put in *LongLength when given.
    static QString postprocess(const QString& RawText, const QString& SectionName = QString(),
                               const std::optional<AIWritingPreferences>& Preferences = std::nullopt,
                               bool IsContinuation = false, qsizetype* LongLength = nullptr);

    struct ChatOptions {
        bool AllowRestart = true;
        int NumPredict = SECTION_NUM_PREDICT;
        bool IsRegenerate = false;
        std::optional<AIWritingPreferences> Preferences;
        QString SectionName;
        double TemperatureFloor = 0.0;
        // The longest wait for the next chunk of the reply; none: chat_timeout_seconds().
        std::optional<double> IdleTimeoutSeconds;
        // The longest wait for the first chunk; none: first_words_timeout_seconds().
        std::optional<double> FirstWordsTimeoutSeconds;
        // Receives the text so far after each chunk.
        PartialTextHandler OnPartialText;
        // A reply past this many characters is not read further and is refused whole
        // (TooLong); none: a section's own limit (MAX_OUTPUT_CHARS) or no bound.
        std::optional<qsizetype> MaxReplyChars;
    };
    // How the last chat of this provider ended.
    struct ChatOutcome {
        std::optional<AiFailure> Failure;
        // The server stopped the reply at its length limit ("done_reason": "length").
        bool IsCut = false;
    };
    // The reply text, or none when the request failed (logged "chat_failed:<kind>") or
    // the reply held no message content; last_chat() tells which and whether it was cut.
    std::optional<QString> chat(const QString& SystemPrompt, const QString& UserPrompt, const ChatOptions& Options);
    const ChatOutcome& last_chat() const { return _last_chat; }

private:
    // Text with at most two continuations appended, while it is under the minimum.
    QString _extend_to_minimum(const QString& Text, const QString& SectionName, const NGOProfile& NgoProfile,
                               const std::optional<GrantCall>& LinkedGrantCall, const QString& SystemPrompt);
    static QString _postprocess_rewrite(const QString& RawText);
    static double _resolve_temperature(const std::optional<AIWritingPreferences>& Preferences,
                                       const QString& SectionName, bool IsRegenerate, double Floor = 0.0);
    static std::optional<qint64> _resolve_seed(const std::optional<AIWritingPreferences>& Preferences,
                                               bool IsRegenerate);

    // Section drafting before the final house-rules pass.
    QString _generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                              const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate = false,
                              const QString& SkillText = QString());
    // The failure rule: an empty text when the profile leaves failed sections empty,
    // else the offline draft (without a skill). The section's origin records Failure
    // (without one: the last chat failure, or no usable text).
    QString _on_failure(const QString& SectionName, const NGOProfile& NgoProfile,
                        const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                        const std::optional<AiFailure>& Failure = std::nullopt);
    // One streamed chat request with exactly these values; every failure reaches the
    // caller (a reply that never began: ChatRequestError NotStarted). A reply cut at its
    // length limit sets *IsCut when given.
    std::optional<QString> _send_chat_request(const QString& SystemPrompt, const QString& UserPrompt, int NumCtx,
                                              const JsonValue& KeepAlive, int NumPredict, bool IsRegenerate = false,
                                              const std::optional<AIWritingPreferences>& Preferences = std::nullopt,
                                              const QString& SectionName = QString(), double TemperatureFloor = 0.0,
                                              const std::atomic<bool>* AbortFlag = nullptr,
                                              std::optional<double> IdleTimeoutSeconds = std::nullopt,
                                              const PartialTextHandler& OnPartialText = {}, bool* IsCut = nullptr,
                                              std::optional<double> FirstWordsTimeoutSeconds = std::nullopt,
                                              std::optional<qsizetype> MaxReplyChars = std::nullopt);
    // One POST of Payload to the model server path with the embedding time-out.
    static JsonValue _post_json(const QString& Path, const JsonValue& Payload);

    // An empty chat that loads (or, with keep-alive 0, unloads) the model; NumCtx for a load.
    // TimeoutSeconds: none, chat_timeout_seconds().
    void _send_load_request(std::optional<int> NumCtx, const JsonValue& KeepAlive, const std::atomic<bool>* AbortFlag,
                            std::optional<double> TimeoutSeconds = std::nullopt);

    QString _model_tag;
    double _silence_timeout_s = REPLY_SILENCE_TIMEOUT_S;
    double _load_timeout_s = MODEL_LOAD_TIMEOUT_S;
    // Set when this batch's warm-up gave up on the load; written by the warm-up's worker
    // before the batch's sections are asked for.
    std::optional<AiFailure> _load_failure;
    std::unique_ptr<OfflineTextProvider> _fallback;
    std::atomic<bool> _is_aborted{false};
    std::mutex _window_mutex;
    std::optional<int> _batch_num_ctx;  // guarded by _window_mutex
    ChatOutcome _last_chat;
    SectionOrigin _last_origin;
    std::optional<qsizetype> _last_long_reply_chars;
    PartialTextHandler _on_partial_text;
};

// Every number of Text (digits with "." or "," groups), commas removed, sorted.
QStringList numeric_fingerprint(const QString& Text);

// ---- The factory -----------------------------------------------------------------------

class AiTextProviderFactory {
public:
    AiTextProviderFactory() = delete;
    // The offline provider when the user switched the model off or the runtime is not
    // ready; else the local-model provider, on the small model when the large one lacks
    // free memory. Runs the readiness check, which may start the model server and wait:
    // never call it on the GUI thread. Without Config the saved settings are read.
    static std::unique_ptr<AiTextProvider> create(const std::optional<AppConfig>& Config = std::nullopt);
};
