/*
 * Drafts sections, continues short ones, rewrites selections and fetches embeddings through an
 * Ollama server, with an offline provider as the way out when the model fails. A section runs from
 * _section_request through chat and _send_chat_request to postprocess, then through content,
 * length and language checks, _extend_to_minimum and figure marking. Failures leave
 * _send_chat_request as exceptions, which chat records in _last_chat for _on_failure and callers
 * to read. The context window is fixed on first use and kept until end_batch, so warm_up and the
 * sections share one loaded model. A process-wide count of requests in flight stretches the
 * time-outs.
 */
#include "services/ai/ai_text_provider.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <atomic>
#include <chrono>
#include <cmath>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/ai/ai_model_manager.h"
#include "platform/ai/ollama_client.h"
#include "platform/locale/locale_service.h"
#include "platform/secure_http.h"
#include "services/ai/ai_content_guard.h"
#include "services/ai/ai_prompt_builder.h"
#include "services/ai/proposal_ai.h"
#include "services/document/proposal_text_format.h"
#include "services/profile/ngo_profile_ai.h"
#include "services/profile/profile_contact.h"
#include "services/quality/import_output_check.h"
#include "services/quality/proposal_house_rules.h"
#include "utils/code_points.h"
#include "utils/json_text.h"
#include "utils/numeric.h"
#include "utils/text_patterns.h"
#include "utils/text_utils.h"

namespace {

// Ollama's keep_alive: the model stays loaded for five minutes after a request, so consecutive
// sections do not pay for loading again.
const QString KEEP_ALIVE = QStringLiteral("5m");
// Added to the writer's creativity temperature on a regeneration, so the second draft differs even
// at a low setting.
constexpr double REGENERATE_NUDGE = 0.15;
// The largest seed that can be drawn; _resolve_seed adds 1 because the upper bound of the
// generator is exclusive.
constexpr qint64 MAX_SEED = 2000000000;

// Guards IN_FLIGHT, which is shared by the requests of all provider objects in the process.
std::mutex IN_FLIGHT_LOCK;
int IN_FLIGHT = 0;

const QRegularExpression& markdown_fence_pattern() {
    // Without the multiline option the anchors hold for the whole text, so a fence inside the
    // reply stays. Callers trim first, since a leading blank would hide the opening fence.
    static const QRegularExpression Pattern(QStringLiteral("^```[a-zA-Z]*\\n?|```$"));
    return Pattern;
}

const QRegularExpression& number_pattern() {
    // Separators count when digits follow them: "1,250.50" is one match, while "2024." gives
    // "2024" without the full stop.
    static const QRegularExpression Pattern = unicode_pattern(QStringLiteral("\\d+(?:[.,]\\d+)*"));
    return Pattern;
}

const QRegularExpression& markdown_heading_pattern() {
    // Multiline, so the hashes are removed at the start of each line, not just the first.
    static const QRegularExpression Pattern =
        unicode_pattern(QStringLiteral("^#{1,6}\\s*"), QRegularExpression::MultilineOption);
    return Pattern;
}

const QRegularExpression& rewrite_preamble_pattern() {
    // Matches an opening such as "Sure, here is the rewritten passage:". The stretch up to the
    // colon may hold no line break and at most 80 characters, which keeps the pattern from
    // reaching deep into the passage.
    static const QRegularExpression Pattern = unicode_pattern(
        QStringLiteral("^\\s*(sure|certainly|of course|here(?:'s| is)|rewritten|paraphrased)[^\\n:]{0,80}:\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    return Pattern;
}

// Bridges to functions that take a pointer, with null for an absent value. The pointer is valid as
// long as the optional it came from.
template <typename Value>
const Value* optional_pointer(const std::optional<Value>& Optional) {
    return Optional.has_value() ? &*Optional : nullptr;
}

QString remove_fences(const QString& Text) {
    return QString(Text).remove(markdown_fence_pattern());
}

QString polished(const QString& Text, const std::optional<AIWritingPreferences>& Preferences) {
    return Preferences.has_value() ? polish_wording(Text, *Preferences) : polish_wording(Text);
}

// The name written after "chat_failed:" or "embed_failed:" for a caught error.
QString failure_kind_name(const std::exception& Error) {
    if (const auto* Network = dynamic_cast<const NetworkError*>(&Error)) {
        switch (Network->kind()) {
            case NetworkErrorKind::HttpStatus:
                return QStringLiteral("HTTPError");
            case NetworkErrorKind::Timeout:
                return QStringLiteral("TimeoutError");
            case NetworkErrorKind::Protocol:
                return QStringLiteral("ConnectionError");
            case NetworkErrorKind::Aborted:
                return QStringLiteral("Aborted");
            // Covers the kinds not named above, a refused connection among them.
            default:
                return QStringLiteral("URLError");
        }
    }
    if (dynamic_cast<const JsonParseError*>(&Error) != nullptr) {
        return QStringLiteral("JSONDecodeError");
    }
    if (const auto* Chat = dynamic_cast<const ChatRequestError*>(&Error)) {
        return Chat->kind_name();
    }
    return QStringLiteral("OSError");
}

// When the wait the model server last asked for ends, in the steady clock's milliseconds.
std::atomic<qint64> SERVER_WAIT_UNTIL_MS{0};

// The steady clock does not jump when the system time is changed, so a stored end of wait keeps
// its meaning.
qint64 steady_now_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What the writer is told of a caught error; the server's own message when it gave one.
AiFailure failure_of(const std::exception& Error) {
    // Besides translating the error, this may record a wait asked for by the server, which
    // server_wait_left_ms then reports. The cap at MAX_SERVER_WAIT_S keeps a very large
    // Retry-After from blocking work for longer than that.
    if (const auto* Network = dynamic_cast<const NetworkError*>(&Error)) {
        switch (Network->kind()) {
            case NetworkErrorKind::HttpStatus: {
                if (const std::optional<int> Wait = Network->retry_after_seconds()) {
                    // The server said how long to leave it alone (429 Too Many Requests).
                    SERVER_WAIT_UNTIL_MS = steady_now_ms() + qint64(std::min(*Wait, MAX_SERVER_WAIT_S)) * 1000;
                }
                QString Message;
                // An error body may be something other than JSON, such as a proxy's page. Failing
                // to parse it must not replace the failure being described, so the exception ends
                // here and the status reason is used.
                try {
                    Message = trim_unicode(parse_json_utf8(Network->body()).value(QStringLiteral("error")).to_string());
                } catch (const std::exception&) {
                    // Not the server's JSON: the status alone tells.
                }
                if (Message.isEmpty()) {
                    Message = Network->reason();
                }
                // Either sign is enough: status 404, or "not found" in the message whatever the
                // status. The writer is then told that the model is not installed instead of a
                // general server error.
                const bool IsMissing =
                    Network->http_status() == 404 || Message.contains(QLatin1String("not found"), Qt::CaseInsensitive);
                return {IsMissing ? AiFailureKind::ModelMissing : AiFailureKind::ServerError, Message};
            }
            case NetworkErrorKind::Timeout:
                return {AiFailureKind::TimedOut, QString()};
            case NetworkErrorKind::Protocol:
                return {AiFailureKind::ReplyUnreadable, Network->reason()};
            // Refused and aborted connections end up here too. chat handles an abort before it
            // asks for a failure, so an abort is not shown there as a lost server.
            default:
                return {AiFailureKind::ServerGone, Network->reason()};
        }
    }
    if (const auto* Chat = dynamic_cast<const ChatRequestError*>(&Error)) {
        return {Chat->failure_kind(), Chat->message()};
    }
    // Covers replies that are not valid JSON and error types not tested above.
    return {AiFailureKind::ReplyUnreadable, QString()};
}

// The runtime's state that a failure shows: the server gone, the model missing or the
// memory short mean the runtime is no longer ready.
std::optional<AiModelState> runtime_state_after(const AiFailure& Failure) {
    switch (Failure.Kind) {
        case AiFailureKind::ServerGone:
            return AiModelState::UNAVAILABLE;
        case AiFailureKind::ModelMissing:
            return AiModelState::DOWNLOAD_AVAILABLE;
        case AiFailureKind::ServerError:
            // A server error has no separate kind for memory trouble, so the wording of its
            // message decides. Other server errors say nothing about the runtime and leave its
            // state alone.
            if (Failure.Detail.contains(QLatin1String("memory"), Qt::CaseInsensitive)) {
                return AiModelState::LOW_MEMORY;
            }
            return std::nullopt;
        default:
            return std::nullopt;
    }
}

// Where a sentence ends in Line: after ".", "!" or "?" and any closing quotes or brackets;
// -1 when none does.
qsizetype last_sentence_end(const QString& Line) {
    static const QString CLOSERS = QStringLiteral("\"'\u201D\u2019)]");
    // Searches backwards for the last mark that is followed by white space or the end of the line.
    // In 'He said "Yes." Then' the full stop is at index 12, the closing quote is taken along, and
    // the result is 14.
    for (qsizetype Index = Line.size() - 1; Index >= 0; --Index) {
        const QChar Character = Line.at(Index);
        if (Character != u'.' && Character != u'!' && Character != u'?') {
            continue;
        }
        qsizetype End = Index + 1;
        while (End < Line.size() && CLOSERS.contains(Line.at(End))) {
            ++End;
        }
        // A full stop inside a word or a number ("e.g", "3.5") ends no sentence.
        if (End == Line.size() || Line.at(End).isSpace()) {
            return End;
        }
    }
    return -1;
}

// A refused connection means that nothing was listening, the one case in which chat tries to
// restart the server.
bool is_refused(const std::exception& Error) {
    const auto* Network = dynamic_cast<const NetworkError*>(&Error);
    return Network != nullptr && Network->kind() == NetworkErrorKind::Refused;
}

bool is_aborted(const std::exception& Error) {
    const auto* Network = dynamic_cast<const NetworkError*>(&Error);
    return Network != nullptr && Network->kind() == NetworkErrorKind::Aborted;
}

// A reply body as JSON; bytes that are not UTF-8 are a reply of their own kind.
JsonValue parse_reply(const QByteArray& Body) {
    // The stateless decoder treats an incomplete character at the end as an error. The exception
    // type matters: chat and embed both catch it and turn it into an ordinary failure.
    QStringDecoder Decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString Text = Decoder.decode(Body);
    if (Decoder.hasError()) {
        throw ChatRequestError(QStringLiteral("UnicodeDecodeError"), QStringLiteral("The reply is not UTF-8."));
    }
    return parse_json(Text);
}

QList<double> to_vector(const JsonValue& Value) {
    QList<double> Vector;
    for (const JsonValue& Number : Value.items()) {
        Vector.append(Number.to_double());
    }
    return Vector;
}

}  // namespace

// The names are matched exactly; an empty or unknown level gets the default temperature.
double creativity_temperature(const QString& Level) {
    if (Level == QLatin1String("Low")) {
        return 0.3;
    }
    if (Level == QLatin1String("Medium")) {
        return 0.45;
    }
    if (Level == QLatin1String("High")) {
        return 0.6;
    }
    return DEFAULT_TEMPERATURE;
}

QString OLLAMA_CHAT_URL() {
    return ollama_url(QStringLiteral("/api/chat"));
}

QString OLLAMA_EMBED_URL() {
    return ollama_url(QStringLiteral("/api/embed"));
}

QString OLLAMA_LEGACY_EMBED_URL() {
    return ollama_url(QStringLiteral("/api/embeddings"));
}

// Works on the finished sentence shown to the writer. It depends on _send_chat_request putting
// STOPPED_MIDWAY_DETAIL into the failure's detail and on failure_text quoting that detail for
// TimedOut.
bool tells_stopped_midway(const QString& FailureText) {
    return FailureText.contains(STOPPED_MIDWAY_DETAIL);
}

qint64 server_wait_left_ms() {
    // Once the recorded time has passed, the difference is negative and is reported as 0. The
    // initial value of 0 likewise means no wait.
    return std::max<qint64>(0, SERVER_WAIT_UNTIL_MS.load() - steady_now_ms());
}

QString failure_text(const AiFailure& Failure) {
    // Adds the detail in brackets and curly quotes, or leaves the sentence bare when the detail is
    // blank. Kinds that do not use it keep their detail out of the writer's sight.
    const auto With = [&Failure](const QString& Sentence) {
        const QString Detail = trim_unicode(Failure.Detail);
        return Detail.isEmpty() ? Sentence : Sentence + QStringLiteral(" (\u201C") + Detail + QStringLiteral("\u201D)");
    };
    switch (Failure.Kind) {
        case AiFailureKind::ServerError:
            return With(QStringLiteral("The AI model answered with an error"));
        case AiFailureKind::ModelMissing:
            return With(QStringLiteral("The AI model is not installed"));
        case AiFailureKind::ReplyUnreadable:
            return QStringLiteral("The AI model's reply could not be read");
        case AiFailureKind::ServerGone:
            return QStringLiteral("The AI service stopped answering");
        case AiFailureKind::TimedOut:
            return With(QStringLiteral("The AI model took too long to answer"));
        case AiFailureKind::NotStarted:
            return QStringLiteral(
                "The AI model did not start to answer in time; it may still be loading, so try again in a minute");
        case AiFailureKind::BrokenOff:
            return QStringLiteral(
                "The AI model's reply broke off before its end, so none of it was used; try again in a moment");
        case AiFailureKind::PromptTooLarge:
            return QStringLiteral("The request was too large for the AI model's memory");
        case AiFailureKind::Blocked:
            return QStringLiteral("The content check stopped the AI draft");
        case AiFailureKind::NoUsableText:
            return With(QStringLiteral("The AI model sent back no usable text"));
        case AiFailureKind::ModelUnavailable:
            return With(QStringLiteral("The AI model is not ready"));
        case AiFailureKind::WrongLanguage:
            return QStringLiteral("The AI model wrote in another language than English, so its text was not used");
        case AiFailureKind::TooLong:
            return QStringLiteral(
                "The AI model's reply ran past its length limit, so it was cut off and none of it "
                "was kept");
        // The detail is worked into the middle of the sentence here: "within 120 seconds" gives
        // "did not finish loading within 120 seconds, so it was given up".
        case AiFailureKind::LoadTimedOut:
            return QStringLiteral("The AI model did not finish loading") +
                   (trim_unicode(Failure.Detail).isEmpty() ? QString()
                                                           : QLatin1Char(' ') + trim_unicode(Failure.Detail)) +
                   QStringLiteral(
                       ", so it was given up; close other programs to free memory, then press Generate again");
    }
    return QString();
}

// Judges the last line alone. "Intro.\nWe train staff. We al" becomes "Intro.\nWe train staff.",
// and "Intro.\nWe al" becomes "Intro.". Earlier lines stay even without a closing mark, which
// spares list items. A single line without a sentence end leaves an empty string, so callers must
// be ready for that.
QString cut_to_last_whole_sentence(const QString& Text) {
    QString Kept = trim_end_unicode(Text);
    const qsizetype LineStart = Kept.lastIndexOf(QLatin1Char('\n')) + 1;
    const QString LastLine = Kept.mid(LineStart);
    const qsizetype End = last_sentence_end(LastLine);
    if (End == LastLine.size()) {
        return Kept;
    }
    if (End > 0) {
        return Kept.left(LineStart + End);
    }
    return trim_end_unicode(Kept.left(LineStart));
}

// Milder than cut_to_last_whole_sentence, for replies the model ended by itself. "We train staff.
// We al" loses its tail, but a last line with no sentence end at all is kept, since it may be
// meant that way. List lines are left alone because items often end without a full stop.
QString drop_broken_last_clause(const QString& Text) {
    const QString Kept = trim_end_unicode(Text);
    const qsizetype LineStart = Kept.lastIndexOf(QLatin1Char('\n')) + 1;
    const QString LastLine = Kept.mid(LineStart);
    if (text_format_detail::is_list_line(trim_unicode(LastLine))) {
        return Text;
    }
    const qsizetype End = last_sentence_end(LastLine);
    if (End <= 0 || End == LastLine.size()) {
        return Text;
    }
    return Kept.left(LineStart + End);
}

// ---- The interface and the offline provider ------------------------------------------

std::optional<QString> AiTextProvider::complete(const QString&, const QString&, int, double) {
    // The base provider has no model behind it; an empty optional tells the caller to go on
    // without a completion.
    return std::nullopt;
}

std::optional<EmbeddingVectors> AiTextProvider::embed(const QStringList&) {
    return std::nullopt;
}

void AiTextProvider::set_document_texts(const QStringList& Texts) {
    std::lock_guard Lock(_document_lock);
    _document_texts = Texts;
}

QStringList AiTextProvider::document_texts() const {
    // The list is copied while the lock is held, so the caller can read its copy while another
    // thread sets new texts.
    std::lock_guard Lock(_document_lock);
    return _document_texts;
}

QString with_house_rules(const QString& Text, const NGOProfile& NgoProfile, const QString& SectionName,
                         const QStringList& Earlier) {
    // Blank text is handed back as it came, which keeps a null string apart from an empty one and
    // avoids applying rules to nothing.
    if (Text.isNull() || trim_unicode(Text).isEmpty()) {
        return Text;
    }
    QString Result = Text;
    try {
        // Result is assigned after a step has returned, so if a later step throws, the work of the
        // earlier ones is kept.
        Result = strip_closing_anywhere(Result, SectionName);
        Result = fill_contact_placeholders(Result, ProfileContactFactory::create(NgoProfile));
        Result = apply_house_rules(Result, NgoProfile.NGOName, VOICE_WE, false, Earlier);
    } catch (const std::exception&) {
        // The text as far as it was processed.
    }
    return Result;
}

OfflineTextProvider::OfflineTextProvider(std::optional<AiFailure> Reason) : _reason(std::move(Reason)) {}

QString OfflineTextProvider::generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                                              const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                                              const QString& SkillText) {
    // Clears the count left by an earlier section; the offline draft marks no figures.
    set_figures_to_confirm(0);
    return with_house_rules(_generate_section(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate, SkillText),
                            NgoProfile, SectionName, document_texts());
}

// The two unnamed parameters are the regenerate flag and the skill text; neither changes an
// offline draft.
QString OfflineTextProvider::_generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                                               const std::optional<GrantCall>& LinkedGrantCall, bool, const QString&) {
    return format_section_text(
        generate_section_draft(SectionName, NgoProfile, optional_pointer(LinkedGrantCall), document_texts()),
        SectionName);
}

QString OfflineTextProvider::polish(const QString& Text, const std::optional<AIWritingPreferences>& Preferences) {
    return polished(Text, Preferences);
}

QString OfflineTextProvider::rewrite(const QString& Text, const QString& Mode,
                                     const std::optional<AIWritingPreferences>& Preferences) {
    return rewrite_wording(Text, Mode, optional_pointer(Preferences));
}

// ---- Chat requests ---------------------------------------------------------------------

ChatRequestError::ChatRequestError(const QString& KindName, const QString& Message, AiFailureKind Failure)
    : AppError(Message), _kind(KindName), _failure(Failure) {}

namespace ai_text_provider {

int _requests_in_flight() {
    std::lock_guard Lock(IN_FLIGHT_LOCK);
    return IN_FLIGHT;
}

PromptBudget _budget(const AIWritingPreferences& Preferences, bool HasSkill, std::optional<int> GivenNumCtx) {
    // Without a batch window, the window follows the memory free at this moment.
    const int NumCtx = GivenNumCtx.value_or(AiModelManager::instance().current_ram_profile().NumCtx);
    // 0 stands for "not set" here as in build_system_prompt.
    const std::optional<int> IdentityBudget =
        Preferences.TokenBudget != 0 ? std::optional<int>(Preferences.TokenBudget) : std::nullopt;
    const PromptBudget Budget =
        allocate(NumCtx, section_reply_tokens(NumCtx), IdentityBudget, has_past_work(Preferences), HasSkill);
    // A squeezed budget is still used; the log entry is the trace that the window was too small
    // for the full allowances.
    if (Budget.Squeezed) {
        log_ai_error(QStringLiteral("prompt_budget_squeezed:num_ctx=") + QString::number(NumCtx));
    }
    return Budget;
}

// Fits one section into the window in stages: reserve room for the reply, build both prompts,
// shrink the grant call's key points while the sum is too large, and lower the number of words
// asked for if that was not enough.
SectionRequest _section_request(const QString& SectionName, const NGOProfile& NgoProfile,
                                const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                                const QString& SkillText, int NumCtx, const std::optional<RegionProfile>& Region) {
    const AIWritingPreferences& Preferences = NgoProfile.AIPreferences;
    PromptBudget Budget = _budget(Preferences, !SkillText.isEmpty(), NumCtx);
    const int TargetWords = std::max(Preferences.TargetWords, Preferences.min_words_for(SectionName));
    // The tokens the wanted words need, limited to what a section may take of this window. The
    // user prompt is told this size, so it does not ask for more words than the reply can carry.
    const int Reserve = std::min(reply_tokens_for_words(TargetWords), section_reply_tokens(NumCtx));
    // Captures Budget by reference, so a call after the allowance has been lowered builds the
    // smaller prompt.
    const auto System = [&] {
        return trim_end_unicode(build_system_prompt(NgoProfile, LinkedGrantCall, Budget, false, Region, SkillText)) +
               QLatin1Char(' ') + HOUSE_RULES;
    };
    SectionRequest Request;
    Request.UserPrompt = build_user_prompt(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate, Reserve);
    Request.SystemPrompt = System();
    // Only the key points give ground; the grant call's short facts always go whole.
    while (Budget.GrantCall > 0) {
        // Tokens by which the request exceeds the window. With a window of 4096, a margin of 100,
        // prompts of 2500 and 400 and a reserve of 1300, Over is 204.
        const int Over = SAFETY_MARGIN_TOKENS + estimate_tokens(Request.SystemPrompt) +
                         estimate_tokens(Request.UserPrompt) + Reserve - NumCtx;
        if (Over <= 0) {
            break;
        }
        const int ContextTokens =
            estimate_tokens(ai_prompt_builder::_compile_intake_context(LinkedGrantCall, Budget.GrantCall));
        // Starts from the size the context really has, since lowering an allowance that was not
        // used up would change nothing. An allowance of 600, a context of 350 and an excess of 100
        // give 250. Over is at least 1 here, so the allowance falls on each pass and the loop
        // ends.
        Budget.GrantCall = std::max(0, std::min(Budget.GrantCall, ContextTokens) - Over);
        Request.SystemPrompt = System();
    }
    Request.ReplyTokens = reply_room(NumCtx, Request.SystemPrompt, Request.UserPrompt);
    // Still short after the key points gave way, so the prompt asks for fewer words. The room is
    // measured again because the new user prompt may differ in length.
    if (Request.ReplyTokens < Reserve) {
        Request.UserPrompt =
            build_user_prompt(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate, Request.ReplyTokens);
        Request.ReplyTokens = reply_room(NumCtx, Request.SystemPrompt, Request.UserPrompt);
    }
    Request.ReplyTokens = std::min(Request.ReplyTokens, SECTION_NUM_PREDICT);
    return Request;
}

}  // namespace ai_text_provider

// Counts a request for the lifetime of this object, so the count also drops when the request ends
// in an exception.
InFlightCall::InFlightCall() {
    std::lock_guard Lock(IN_FLIGHT_LOCK);
    ++IN_FLIGHT;
}

InFlightCall::~InFlightCall() {
    std::lock_guard Lock(IN_FLIGHT_LOCK);
    IN_FLIGHT = std::max(0, IN_FLIGHT - 1);
}

int num_thread_for(int ProcessorCount) {
    // hardware_concurrency may return 0 when the number is unknown; 2 is assumed then. One
    // processor stays free for the rest of the program: 8 gives 7, 1 gives 1.
    const int Count = ProcessorCount > 0 ? ProcessorCount : 2;
    return std::max(1, Count - 1);
}

double chat_timeout_seconds() {
    // Parallel requests share one machine, so the limit grows with their number: three in flight
    // get three times the time of one. The caller's own request is in the count if its
    // InFlightCall already exists.
    return SECTION_TIMEOUT_S * AiModelManager::instance().profile().SpeedFactor *
           std::max(1, ai_text_provider::_requests_in_flight());
}

double first_words_timeout_seconds() {
    // Scaled in the same way, but limited to the time-out for a whole chat, so the first wait
    // cannot outlast it.
    return std::min(chat_timeout_seconds(), FIRST_WORDS_TIMEOUT_S * AiModelManager::instance().profile().SpeedFactor *
                                                std::max(1, ai_text_provider::_requests_in_flight()));
}

int reply_room(int NumCtx, const QString& SystemPrompt, const QString& UserPrompt) {
    // Can be negative when the prompts alone overfill the window; callers compare it with a
    // minimum before using it.
    return NumCtx - estimate_tokens(SystemPrompt) - estimate_tokens(UserPrompt) - SAFETY_MARGIN_TOKENS;
}

QwenTextProvider::QwenTextProvider(const QString& Tag)
    : _model_tag(Tag), _fallback(std::make_unique<OfflineTextProvider>()) {}

void QwenTextProvider::abort_requests() {
    // chat and warm_up pass this flag to their requests, so running ones stop as well. The
    // unloading request in end_batch runs without it.
    _is_aborted = true;
}

// A level set in the preferences replaces the default. On a regeneration "High" gives 0.6 + 0.15 =
// 0.75, or REGENERATE_TEMPERATURE if that is larger. The floor is applied last, so a caller can
// raise the value but not lower it, and rounding to two decimals removes binary fractions.
double QwenTextProvider::_resolve_temperature(const std::optional<AIWritingPreferences>& Preferences,
                                              const QString& SectionName, bool IsRegenerate, double Floor) {
    double Temperature = IsRegenerate ? REGENERATE_TEMPERATURE : DEFAULT_TEMPERATURE;
    if (Preferences.has_value()) {
        const QString Level =
            SectionName.isEmpty() ? Preferences->Creativity : Preferences->creativity_for(SectionName);
        Temperature = creativity_temperature(Level);
        if (IsRegenerate) {
            Temperature = std::max(REGENERATE_TEMPERATURE, Temperature + REGENERATE_NUDGE);
        }
    }
    return std::round(std::max(Temperature, Floor) * 100.0) / 100.0;
}

std::optional<qint64> QwenTextProvider::_resolve_seed(const std::optional<AIWritingPreferences>& Preferences,
                                                      bool IsRegenerate) {
    if (Preferences.has_value() && Preferences->LockSeed) {
        // A locked seed wins over regeneration, so results stay repeatable. A stored 0 is sent as
        // 1.
        return Preferences->Seed != 0 ? Preferences->Seed : 1;
    }
    if (IsRegenerate) {
        return QRandomGenerator::global()->bounded(qint64(1), MAX_SEED + 1);
    }
    // Without a seed in the request, the choice is left to the server.
    return std::nullopt;
}

// Sends one streamed chat and returns the collected text. It reports trouble by throwing:
// NetworkError for the transport, JsonParseError for a broken line, ChatRequestError for the rest.
// An empty optional means that the exchange finished without any message content. IsCut, if given,
// is written when the reply completed.
std::optional<QString> QwenTextProvider::_send_chat_request(
    const QString& SystemPrompt, const QString& UserPrompt, int NumCtx, const JsonValue& KeepAlive, int NumPredict,
    bool IsRegenerate, const std::optional<AIWritingPreferences>& Preferences, const QString& SectionName,
    double TemperatureFloor, const std::atomic<bool>* AbortFlag, std::optional<double> IdleTimeoutSeconds,
    const PartialTextHandler& OnPartialText, bool* IsCut, std::optional<double> FirstWordsTimeoutSeconds,
    std::optional<qsizetype> MaxReplyChars) {
    // The window must hold both prompts, the reply and the margin: the reply gives way,
    // and a request with no room left for a reply is not sent.
    const int Room = reply_room(NumCtx, SystemPrompt, UserPrompt);
    if (Room < MIN_REPLY_TOKENS) {
        throw ChatRequestError(QStringLiteral("ContextFull"),
                               QStringLiteral("The prompts leave no room for a reply in the model's window."),
                               AiFailureKind::PromptTooLarge);
    }
    JsonValue Options = JsonValue::object();
    Options.insert(QStringLiteral("temperature"),
                   _resolve_temperature(Preferences, SectionName, IsRegenerate, TemperatureFloor));
    // Ollama stops at num_predict tokens; holding it to the free room keeps the reply from running
    // over the window.
    Options.insert(QStringLiteral("num_predict"), std::min(NumPredict, Room));
    Options.insert(QStringLiteral("num_ctx"), NumCtx);
    Options.insert(QStringLiteral("num_thread"), num_thread_for(static_cast<int>(std::thread::hardware_concurrency())));
    if (const std::optional<qint64> Seed = _resolve_seed(Preferences, IsRegenerate)) {
        Options.insert(QStringLiteral("seed"), *Seed);
    }
    JsonValue System = JsonValue::object();
    System.insert(QStringLiteral("role"), QStringLiteral("system"));
    System.insert(QStringLiteral("content"), SystemPrompt);
    JsonValue User = JsonValue::object();
    User.insert(QStringLiteral("role"), QStringLiteral("user"));
    User.insert(QStringLiteral("content"), UserPrompt);
    JsonValue Body = JsonValue::object();
    Body.insert(QStringLiteral("model"), _model_tag);
    Body.insert(QStringLiteral("stream"), true);
    Body.insert(QStringLiteral("messages"), JsonValue(JsonValue::Array{System, User}));
    Body.insert(QStringLiteral("options"), Options);
    Body.insert(QStringLiteral("keep_alive"), KeepAlive);

    // The reply comes as one JSON object a line; each carries the next piece of the
    // message, the last one "done" and why it stopped. The time-out bounds each wait for
    // the next line, so a long reply that keeps coming is never cut short.
    QString Text;
    bool HasContent = false;
    // Tells a server that began and fell silent from one that did not begin. An empty line counts
    // as a sign of life too.
    bool HasLine = false;
    bool IsDone = false;
    bool IsOverLong = false;
    QString DoneReason;
    const auto ReadLine = [&](const QByteArray& Line) {
        HasLine = true;
        // Latin-1 accepts any byte, so this test for a blank line cannot fail on bad UTF-8; the
        // strict decoding comes in parse_reply.
        if (trim_unicode(QString::fromLatin1(Line)).isEmpty()) {
            return true;
        }
        const JsonValue Chunk = parse_reply(Line);
        if (!Chunk.is_object()) {
            throw ChatRequestError(QStringLiteral("TypeError"), QStringLiteral("A reply line is not an object."));
        }
        // The server can report an error in the middle of a stream whose HTTP status was already a
        // success, so each line has to be looked at.
        if (const JsonValue* Error = Chunk.find(QStringLiteral("error"))) {
            throw ChatRequestError(QStringLiteral("ServerError"), trim_unicode(Error->to_string()),
                                   AiFailureKind::ServerError);
        }
        if (const JsonValue* Message = Chunk.find(QStringLiteral("message"))) {
            const JsonValue* Content = Message->find(QStringLiteral("content"));
            if (Content != nullptr && Content->is_string()) {
                HasContent = true;
                const QString Piece = Content->to_string();
                Text += Piece;
                if (OnPartialText && !Piece.isEmpty()) {
                    // The handler receives the whole text so far, not the new piece, and can
                    // simply replace what it shows.
                    OnPartialText(Text);
                }
                // A section's draft past what a section takes is cut there: the rest is not
                // waited for, and the cut is told as the draft lands.
                if (MaxReplyChars.has_value()) {
                    // Any other road's reply past its bound is not read on, and none of it is used.
                    if (code_point_count(Text) > *MaxReplyChars) {
                        IsOverLong = true;
                        return false;
                    }
                } else if (!SectionName.isEmpty() && code_point_count(Text) > MAX_OUTPUT_CHARS) {
                    // Marked as done although the server was still writing, so the draft is
                    // accepted and not reported as broken off. The reason stays empty, IsCut is
                    // therefore false, and postprocess trims the text to the limit.
                    IsDone = true;
                    return false;
                }
            }
        }
        if (Chunk.value(QStringLiteral("done")).to_bool(false)) {
            IsDone = true;
            // Ollama gives "length" when the reply ran into num_predict, which is how IsCut is
            // found below.
            DoneReason = Chunk.value(QStringLiteral("done_reason")).to_string();
            return false;
        }
        return true;
    };
    // The line handler runs inside the HTTP library's callback, which no exception may
    // cross: a failure stops the reading and is raised once the exchange has ended.
    std::exception_ptr LineFailure;
    // Returning false is the sign to stop reading; the stored exception keeps its type for the
    // rethrow below.
    const auto OnLine = [&](const QByteArray& Line) {
        try {
            return ReadLine(Line);
        } catch (...) {
            LineFailure = std::current_exception();
            return false;
        }
    };
    // The first words get a shorter wait of their own: a model that never begins (a server
    // stuck loading it, or out of memory) is told so long before the wait between words
    // would run out. A reply that falls silent after its first words has a wait of its own,
    // the same whatever else is in flight: a model that stopped mid-reply is told as such,
    // never left showing its first words for the section's limit.
    const double IdleSeconds = IdleTimeoutSeconds.value_or(chat_timeout_seconds());
    // The wait for the first words is at most the general wait, whichever of the two the caller
    // set.
    const double FirstWordsSeconds =
        std::min(IdleSeconds, FirstWordsTimeoutSeconds.value_or(first_words_timeout_seconds()));
    // Limited once more by the object's own silence limit. With 90 seconds for the first words and
    // a limit of 60, a reply that has begun may pause for 60.
    const double SilenceSeconds = std::min(FirstWordsSeconds, _silence_timeout_s);
    try {
        ollama_stream(QStringLiteral("/api/chat"), write_json(Body, JsonStyle::Compact).toUtf8(), SilenceSeconds,
                      OnLine, AbortFlag, FirstWordsSeconds);
    } catch (const NetworkError& Error) {
        if (Error.kind() != NetworkErrorKind::Timeout) {
            throw;
        }
        // Both cases are time-outs of the transport but different news for the writer: one reply
        // started and stopped, the other did not start. The first message must contain
        // STOPPED_MIDWAY_DETAIL for tells_stopped_midway.
        if (HasLine) {
            throw ChatRequestError(QStringLiteral("TimeoutError"),
                                   STOPPED_MIDWAY_DETAIL + QStringLiteral(": nothing more came for %1 seconds")
                                                               .arg(static_cast<int>(std::lround(SilenceSeconds))),
                                   AiFailureKind::TimedOut);
        }
        throw ChatRequestError(QStringLiteral("TimeoutError"),
                               QStringLiteral("No part of the reply came within %1 seconds.")
                                   .arg(static_cast<int>(std::lround(FirstWordsSeconds))),
                               AiFailureKind::NotStarted);
    }
    // The order of the checks from here on matters. A failed line, an abort and an over-long reply
    // all leave IsDone false, so testing IsDone first would report each of them as a reply that
    // broke off.
    if (LineFailure) {
        std::rethrow_exception(LineFailure);
    }
    // Covers a stream that ended quietly because of the flag. Raising the Aborted kind lets chat
    // treat it like an abort reported by the transport.
    if (AbortFlag != nullptr && AbortFlag->load()) {
        throw NetworkError(NetworkErrorKind::Aborted, QStringLiteral("the exchange was aborted"));
    }
    if (IsOverLong) {
        throw ChatRequestError(QStringLiteral("TooLong"),
                               QStringLiteral("The reply ran past %1 characters.").arg(*MaxReplyChars),
                               AiFailureKind::TooLong);
    }
    if (!IsDone) {
        throw ChatRequestError(QStringLiteral("IncompleteReply"), QStringLiteral("The reply broke off before its end."),
                               AiFailureKind::BrokenOff);
    }
    if (IsCut != nullptr) {
        *IsCut = DoneReason == QLatin1String("length");
    }
    // An empty string from the server is still content and is returned as text; an empty optional
    // is kept for a reply that had no content field.
    if (!HasContent) {
        return std::nullopt;
    }
    return Text;
}

// The single way from the provider to the model for text. It turns exceptions into an empty
// optional plus _last_chat, keeps the manager's view of the runtime up to date, and retries once
// if a refused server could be restarted.
std::optional<QString> QwenTextProvider::chat(const QString& SystemPrompt, const QString& UserPrompt,
                                              const ChatOptions& Options) {
    const int NumCtx = context_window();
    // Reset at the start, so _last_chat describes the latest request alone. Callers must read it
    // before they send another one.
    _last_chat = ChatOutcome();
    // Shared ending for the failures that are logged. It classifies the error, corrects the
    // classification if the server no longer responds, and passes a changed runtime state to the
    // manager.
    const auto Failed = [this](const std::exception& Error) -> std::optional<QString> {
        log_ai_error(QStringLiteral("chat_failed:") + failure_kind_name(Error));
        _last_chat.Failure = failure_of(Error);
        // A reply that broke off because the server itself went away (stopped by another
        // program, or killed) is the server gone, which the runtime's state shows too.
        if ((_last_chat.Failure->Kind == AiFailureKind::ReplyUnreadable ||
             _last_chat.Failure->Kind == AiFailureKind::BrokenOff) &&
            !is_server_responding()) {
            _last_chat.Failure = AiFailure{AiFailureKind::ServerGone, _last_chat.Failure->Detail};
        }
        if (const std::optional<AiModelState> State = runtime_state_after(*_last_chat.Failure)) {
            AiModelManager::instance().note_request_failure(*State);
        }
        return std::nullopt;
    };
    try {
        // Must exist before the request is sent, since the time-outs computed inside depend on the
        // count.
        InFlightCall Counted;
        bool IsCut = false;
        std::optional<QString> Reply =
            _send_chat_request(SystemPrompt, UserPrompt, NumCtx, JsonValue(KEEP_ALIVE), Options.NumPredict,
                               Options.IsRegenerate, Options.Preferences, Options.SectionName, Options.TemperatureFloor,
                               &_is_aborted, Options.IdleTimeoutSeconds, Options.OnPartialText, &IsCut,
                               Options.FirstWordsTimeoutSeconds, Options.MaxReplyChars);
        _last_chat.IsCut = IsCut;
        if (!Reply.has_value()) {
            // The exchange went well but brought no content, so no exception exists to classify
            // and the failure is set by hand.
            _last_chat.Failure = AiFailure{AiFailureKind::NoUsableText, QString()};
        } else {
            AiModelManager::instance().note_request_answered(_model_tag);
        }
        return Reply;
    } catch (const NetworkError& Error) {
        // An abort was asked for: it is neither logged nor reported to the manager as a failing
        // runtime.
        if (is_aborted(Error)) {
            _last_chat.Failure = AiFailure{AiFailureKind::NoUsableText, QString()};
            return std::nullopt;
        }
        // The retry goes out with AllowRestart off, so a server that refuses again ends in Failed
        // instead of an endless loop. The first InFlightCall was destroyed when the exception left
        // the try block, so the retry is not counted twice.
        if (Options.AllowRestart && is_refused(Error) && AiModelManager::instance().try_restart_server()) {
            ChatOptions Retry = Options;
            Retry.AllowRestart = false;
            return chat(SystemPrompt, UserPrompt, Retry);
        }
        return Failed(Error);
    } catch (const JsonParseError& Error) {
        return Failed(Error);
    } catch (const ChatRequestError& Error) {
        return Failed(Error);
    }
}

// ---- Embeddings ------------------------------------------------------------------------

JsonValue QwenTextProvider::_post_json(const QString& Path, const JsonValue& Payload) {
    // Transport errors pass through to embed, which decides which of them are final.
    const HttpResponse Reply = ollama_request(Path, write_json(Payload, JsonStyle::Compact).toUtf8(), EMBED_TIMEOUT_S);
    return parse_reply(Reply.Body);
}

// Tries the batch endpoint first and falls back to one request per text. The result holds one
// vector per text in the order given, or nothing at all.
std::optional<EmbeddingVectors> QwenTextProvider::embed(const QStringList& Texts) {
    if (Texts.isEmpty()) {
        // No texts means an empty result, not a failure, and no request is sent.
        return EmbeddingVectors();
    }
    JsonValue Inputs = JsonValue::array();
    for (const QString& Text : Texts) {
        Inputs.append(Text);
    }
    try {
        JsonValue Payload = JsonValue::object();
        Payload.insert(QStringLiteral("model"), _model_tag);
        Payload.insert(QStringLiteral("input"), Inputs);
        Payload.insert(QStringLiteral("keep_alive"), KEEP_ALIVE);
        const JsonValue Reply = _post_json(QStringLiteral("/api/embed"), Payload);
        if (!Reply.is_object()) {
            throw ChatRequestError(QStringLiteral("TypeError"), QStringLiteral("The reply is not an object."));
        }
        const JsonValue Vectors = Reply.value(QStringLiteral("embeddings"));
        // The vectors are matched to the texts by position, so a different count cannot be used.
        // Such a reply leads to the single requests below.
        if (Vectors.is_array() && Vectors.size() == Texts.size()) {
            EmbeddingVectors Result;
            for (const JsonValue& Vector : Vectors.items()) {
                Result.append(to_vector(Vector));
            }
            return Result;
        }
    } catch (const NetworkError& Error) {
        // 404 is read as a server without the batch endpoint and falls through to the older one.
        // Other errors would most likely hit the single requests too, so they end the call here.
        if (Error.kind() != NetworkErrorKind::HttpStatus || Error.http_status() != 404) {
            log_ai_error(QStringLiteral("embed_failed:") + (Error.kind() == NetworkErrorKind::HttpStatus
                                                                ? QString::number(Error.http_status())
                                                                : failure_kind_name(Error)));
            return std::nullopt;
        }
    } catch (const AppError& Error) {
        log_ai_error(QStringLiteral("embed_failed:") + failure_kind_name(Error));
        return std::nullopt;
    }

    // The batch endpoint is missing or answered in another shape: one request per text.
    EmbeddingVectors Result;
    try {
        for (const QString& Text : Texts) {
            JsonValue Payload = JsonValue::object();
            Payload.insert(QStringLiteral("model"), _model_tag);
            Payload.insert(QStringLiteral("prompt"), Text);
            const JsonValue Vector =
                _post_json(QStringLiteral("/api/embeddings"), Payload).value(QStringLiteral("embedding"));
            // One missing vector discards the whole result, because a shorter list would no longer
            // line up with the texts.
            if (!Vector.is_array() || Vector.size() == 0) {
                return std::nullopt;
            }
            Result.append(to_vector(Vector));
        }
    } catch (const AppError& Error) {
        log_ai_error(QStringLiteral("embed_failed:") + failure_kind_name(Error));
        return std::nullopt;
    }
    return Result;
}

// ---- Section drafting ------------------------------------------------------------------

QString QwenTextProvider::polish(const QString& Text, const std::optional<AIWritingPreferences>& Preferences) {
    return polished(Text, Preferences);
}

// Cleans a raw reply in a set order: wrapping and talk about the text first, then the length
// limit, then wording, closings and layout. The limit thus measures the reply without its
// wrapping. LongLength is written when the limit was exceeded, so the caller must initialise it.
QString QwenTextProvider::postprocess(const QString& RawText, const QString& SectionName,
                                      const std::optional<AIWritingPreferences>& Preferences, bool IsContinuation,
                                      qsizetype* LongLength) {
    QString Text = trim_unicode(RawText);
    // Trimmed before and after: the fence pattern needs the fence at the very ends, and removing
    // it exposes line breaks.
    Text = trim_unicode(remove_fences(Text));
    Text = trim_unicode(strip_meta_talk(Text, SectionName));
    if (const qsizetype Length = code_point_count(Text); Length > MAX_OUTPUT_CHARS) {
        if (LongLength != nullptr) {
            *LongLength = Length;
        }
        // Whole sentences only: no broken paragraph is left at the cut. Without a whole
        // sentence the cut falls after the last full stop, or, without one, at the limit.
        const QString Truncated = left_code_points(Text, MAX_OUTPUT_CHARS);
        // The last sentence that ends within the limit; the character after the limit is read
        // too, so that a full stop the cut leaves at the end ("74." of "74.5") ends none.
        const qsizetype LastSentenceEnd = last_sentence_end(Text.left(Truncated.size() + 1));
        // One extra character was read, so an end beyond the limit is possible and is refused
        // here.
        const QString Cut =
            LastSentenceEnd > 0 && LastSentenceEnd <= Truncated.size() ? Truncated.left(LastSentenceEnd) : Truncated;
        const QString Whole = cut_to_last_whole_sentence(Cut);
        // A single long line without a whole sentence would come back empty, so the hard cut is
        // kept in that case.
        Text = !trim_unicode(Whole).isEmpty() ? Whole : Cut;
    }
    Text = polished(Text, Preferences);
    Text = strip_closing_anywhere(Text, SectionName, IsContinuation);
    // Removing closings can leave nothing. The empty string then fails the minimum length in
    // _generate_section or ends the loop in _extend_to_minimum.
    if (trim_unicode(Text).isEmpty()) {
        return QString();
    }
    return format_section_text(Text, SectionName);
}

// Records why the model's text is missing, then gives the offline draft or an empty section, as
// the preferences say. A failure passed in goes first, then the one from the last chat, then
// NoUsableText.
QString QwenTextProvider::_on_failure(const QString& SectionName, const NGOProfile& NgoProfile,
                                      const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                                      const std::optional<AiFailure>& Failure) {
    _last_origin.IsOffline = true;
    _last_origin.Failure =
        Failure ? Failure : _last_chat.Failure.value_or(AiFailure{AiFailureKind::NoUsableText, QString()});
    if (NgoProfile.AIPreferences.leaves_section_empty_on_failure()) {
        // Empty but not null, so a section left empty on purpose can be told from a string that
        // was not set.
        return QString(QLatin1String(""));
    }
    // The fallback is an object of its own with its own list, so it needs the current texts before
    // each use.
    _fallback->set_document_texts(document_texts());
    return _fallback->generate_section(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate);
}

QString QwenTextProvider::generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                                           const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                                           const QString& SkillText) {
    // Set to zero before drafting, because _generate_section writes the count only when it finds
    // unconfirmed figures.
    set_figures_to_confirm(0);
    return with_house_rules(_generate_section(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate, SkillText),
                            NgoProfile, SectionName, document_texts());
}

// Runs the model and accepts its text if it passes the content, length and language checks in
// turn. A failed check gives up the whole reply and goes to _on_failure, so a section does not mix
// a rejected reply with an offline draft.
QString QwenTextProvider::_generate_section(const QString& SectionName, const NGOProfile& NgoProfile,
                                            const std::optional<GrantCall>& LinkedGrantCall, bool IsRegenerate,
                                            const QString& SkillText) {
    const AIWritingPreferences& Preferences = NgoProfile.AIPreferences;
    _last_origin = SectionOrigin();
    _last_long_reply_chars.reset();
    const auto Failed = [&](const QString& Reason, const AiFailure& Failure) {
        log_ai_error(Reason + QLatin1Char(':') + SectionName);
        return _on_failure(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate, Failure);
    };
    // A load that timed out in warm_up applies to the whole batch, so no request is built or sent.
    if (_load_failure) {
        return Failed(QStringLiteral("model_not_loaded"), *_load_failure);
    }

    const ai_text_provider::SectionRequest Request =
        ai_text_provider::_section_request(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate, SkillText,
                                           context_window(), LocaleService::instance().region());
    const QString& SystemPrompt = Request.SystemPrompt;
    const QString& UserPrompt = Request.UserPrompt;

    // The key points reach the model in the system prompt; they are the writer's input too.
    const QString KeyPoints = LinkedGrantCall.has_value() ? LinkedGrantCall->KeyPoints : QString();
    // The key points are checked from the grant call itself and in full, since the system prompt
    // may hold a shortened version.
    if (!check_text(UserPrompt).IsSafe || !check_text(KeyPoints).IsSafe) {
        return Failed(QStringLiteral("guard_blocked_input"), {AiFailureKind::Blocked, QString()});
    }
    ChatOptions Options;
    Options.IsRegenerate = IsRegenerate;
    Options.Preferences = Preferences;
    Options.SectionName = SectionName;
    Options.OnPartialText = _on_partial_text;
    std::optional<QString> RawOutput = chat(SystemPrompt, UserPrompt, Options);
    if (!RawOutput.has_value()) {
        // No failure is passed here, so _on_failure takes the one chat has just stored.
        return _on_failure(SectionName, NgoProfile, LinkedGrantCall, IsRegenerate);
    }
    if (_last_chat.IsCut) {
        // Stopped at the reply limit: only whole sentences stay; the continuation below
        // writes on when the section is still short.
        log_ai_error(QStringLiteral("reply_cut_at_length:") + SectionName);
        // This may leave an empty string, which the minimum length check below then catches.
        RawOutput = cut_to_last_whole_sentence(*RawOutput);
    } else {
        RawOutput = drop_broken_last_clause(*RawOutput);
    }
    qsizetype LongLength = 0;
    QString CleanedOutput = postprocess(*RawOutput, SectionName, Preferences, false, &LongLength);
    if (LongLength > 0) {
        log_ai_error(QStringLiteral("reply_cut_at_section_limit:") + SectionName);
        _last_long_reply_chars = LongLength;
    }
    // Checked after the cleaning, so the check sees the text that would be kept.
    if (!check_text(CleanedOutput).IsSafe) {
        return Failed(QStringLiteral("guard_blocked_output"), {AiFailureKind::Blocked, QString()});
    }
    if (code_point_count(CleanedOutput) < MIN_VALID_OUTPUT_CHARS) {
        return Failed(QStringLiteral("empty_output"), {AiFailureKind::NoUsableText, QString()});
    }
    if (!reads_as_english(CleanedOutput)) {
        return Failed(QStringLiteral("reply_not_english"), {AiFailureKind::WrongLanguage, QString()});
    }
    // Comes after the checks of the first reply; the continuations it fetches are checked inside
    // it, one by one.
    CleanedOutput = _extend_to_minimum(CleanedOutput, SectionName, NgoProfile, LinkedGrantCall, SystemPrompt);
    // Figures the writer's facts state (the profile, the grant call, the rest of the proposal:
    // its budget table, the writer's own text), number and unit alike, are as good as approved
    // ones; the program's own instructions ("at least 250 words") approve nothing. Any other
    // figure stays in the draft, marked for the writer to confirm.
    QStringList Known = known_figure_texts(NgoProfile, optional_pointer(LinkedGrantCall));
    Known << document_texts();
    // Marks the model's first reply together with its continuations.
    const auto [Marked, Unconfirmed] = mark_unapproved_figures(CleanedOutput, Preferences, Known);
    if (Unconfirmed > 0) {
        log_ai_error(QStringLiteral("unapproved_figures[%1]:").arg(Unconfirmed) + SectionName);
        set_figures_to_confirm(Unconfirmed);
    }
    // The offline expansion runs after the marking, so the sentences it adds are not searched for
    // unapproved figures. The layout is then set once more over the joined text.
    return format_section_text(
        expand_draft_to_minimum(Marked, SectionName, NgoProfile, optional_pointer(LinkedGrantCall),
                                Preferences.min_words_for(SectionName), document_texts()),
        SectionName);
}

// Asks for continuations until the minimum is reached or the attempts are used up. A failure here
// just ends the loop: the draft so far is returned and _last_origin stays untouched, so the
// section still counts as the model's work.
QString QwenTextProvider::_extend_to_minimum(const QString& Text, const QString& SectionName,
                                             const NGOProfile& NgoProfile,
                                             const std::optional<GrantCall>& /*LinkedGrantCall*/,
                                             const QString& SystemPrompt) {
    const AIWritingPreferences& Preferences = NgoProfile.AIPreferences;
    const int MinimumWords = Preferences.min_words_for(SectionName);
    QString Draft = Text;
    for (int Attempt = 0; Attempt < MAX_CONTINUATION_ATTEMPTS; ++Attempt) {
        const int Words = word_count(Draft);
        if (Words >= MinimumWords) {
            break;
        }
        // Asks for no more words than the window's room holds, and sends nothing when that
        // room is too small for a continuation worth having.
        const int Room = std::min(CONTINUATION_NUM_PREDICT,
                                  reply_room(context_window(), SystemPrompt,
                                             build_continuation_prompt(SectionName, Draft, MinimumWords - Words)));
        // With 180 of 250 words written, 70 are missing. If the room holds 65 words, 65 are asked
        // for; if it holds 50, less than CONTINUATION_MIN_WORDS, no request is sent.
        const int FittingWords = words_for_reply_tokens(Room);
        if (FittingWords < CONTINUATION_MIN_WORDS) {
            break;
        }
        const QString ContinuationPrompt =
            build_continuation_prompt(SectionName, Draft, std::min(MinimumWords - Words, FittingWords));
        ChatOptions Options;
        Options.NumPredict = CONTINUATION_NUM_PREDICT;
        Options.Preferences = Preferences;
        Options.SectionName = SectionName;
        // Puts the existing draft in front of the new words, so the display does not lose the
        // first part. Draft is captured by reference, which works because it is not changed until
        // chat has returned.
        Options.OnPartialText = _on_partial_text ? PartialTextHandler([this, &Draft](const QString& SoFar) {
            _on_partial_text(trim_unicode(Draft) + QStringLiteral("\n\n") + SoFar);
        })
                                                 : PartialTextHandler();
        std::optional<QString> Raw = chat(SystemPrompt, ContinuationPrompt, Options);
        if (!Raw.has_value() || Raw->isEmpty()) {
            break;
        }
        if (_last_chat.IsCut) {
            Raw = cut_to_last_whole_sentence(*Raw);
        }
        // The continuation flag is passed on to strip_closing_anywhere, which treats such a piece
        // differently from a whole section.
        const QString Continuation = postprocess(*Raw, SectionName, Preferences, true);
        if (trim_unicode(Continuation).isEmpty()) {
            break;
        }
        if (code_point_count(Continuation) < MIN_VALID_OUTPUT_CHARS || !check_text(Continuation).IsSafe) {
            break;
        }
        // A continuation that is already in the draft, ignoring case, adds nothing; asking again
        // with nearly the same prompt would likely repeat it.
        if (trim_unicode(Draft).toLower().contains(trim_unicode(Continuation).toLower())) {
            break;
        }
        Draft = trim_unicode(Draft) + QStringLiteral("\n\n") + trim_unicode(Continuation);
    }
    return Draft;
}

// The window is chosen once, from the memory free at that moment, and then held. Ollama reloads a
// model when num_ctx changes, so a new value for each section would cost a load each time. The
// lock keeps two first callers from choosing differently.
int QwenTextProvider::context_window() {
    std::lock_guard Lock(_window_mutex);
    if (!_batch_num_ctx.has_value()) {
        _batch_num_ctx = AiModelManager::instance().current_ram_profile().NumCtx;
    }
    return *_batch_num_ctx;
}

void QwenTextProvider::_send_load_request(std::optional<int> NumCtx, const JsonValue& KeepAlive,
                                          const std::atomic<bool>* AbortFlag, std::optional<double> TimeoutSeconds) {
    JsonValue Body = JsonValue::object();
    Body.insert(QStringLiteral("model"), _model_tag);
    // Ollama takes a chat with no messages as a request to load the model, or to unload it when
    // keep_alive is 0.
    Body.insert(QStringLiteral("messages"), JsonValue::array());
    // Unloading passes no window, as options would have no use there.
    if (NumCtx.has_value()) {
        // The same window and threads as the sections, so the model loaded now is the one they use.
        JsonValue Options = JsonValue::object();
        Options.insert(QStringLiteral("num_ctx"), *NumCtx);
        Options.insert(QStringLiteral("num_thread"),
                       num_thread_for(static_cast<int>(std::thread::hardware_concurrency())));
        Body.insert(QStringLiteral("options"), Options);
    }
    Body.insert(QStringLiteral("keep_alive"), KeepAlive);
    // The reply's body is of no interest; success is the absence of an exception, which is left to
    // the caller.
    ollama_request(QStringLiteral("/api/chat"), write_json(Body, JsonStyle::Compact).toUtf8(),
                   TimeoutSeconds.value_or(chat_timeout_seconds()), AbortFlag);
}

void QwenTextProvider::warm_up() {
    // Forgets the previous batch's failure, so a new attempt is possible without end_batch having
    // run.
    _load_failure.reset();
    // The shorter of the load limit and the chat limit applies, and the same value appears in the
    // failure's text.
    const double Seconds = std::min(_load_timeout_s, chat_timeout_seconds());
    try {
        _send_load_request(context_window(), JsonValue(KEEP_ALIVE), &_is_aborted, Seconds);
    } catch (const NetworkError& Error) {
        if (Error.kind() == NetworkErrorKind::Timeout) {
            // A load that takes this long will not serve the sections: they are drafted
            // offline with the reason instead of each waiting for the model in turn.
            log_ai_error(QStringLiteral("model_load_timed_out"));
            _load_failure = AiFailure{AiFailureKind::LoadTimedOut,
                                      QStringLiteral("within %1 seconds").arg(static_cast<int>(std::lround(Seconds)))};
        }
        // Otherwise the first section pays the load time instead.
    }
}

void QwenTextProvider::end_batch() {
    {
        // The next batch chooses its window afresh.
        std::lock_guard Lock(_window_mutex);
        _batch_num_ctx.reset();
    }
    _load_failure.reset();
    // The profile decides whether memory is freed at once; otherwise the model goes when its
    // keep_alive runs out.
    if (!AiModelManager::instance().current_ram_profile().UnloadImmediatelyAfterBatch) {
        return;
    }
    // A keep_alive of 0 unloads the model. No abort flag is passed, so a batch that was aborted
    // still gives its memory back.
    _send_load_request(std::nullopt, JsonValue(0), nullptr);
}

std::optional<QString> QwenTextProvider::complete(const QString& SystemPrompt, const QString& UserPrompt,
                                                  int NumPredict, double Temperature) {
    ChatOptions Options;
    Options.NumPredict = NumPredict;
    // No preferences are set here, so the temperature is the larger of DEFAULT_TEMPERATURE and the
    // value given.
    Options.TemperatureFloor = Temperature;
    // The reply budget bounds what is read too: a server that writes on past it is not
    // followed, and its reply is refused whole.
    Options.MaxReplyChars =
        static_cast<qsizetype>(std::max(NumPredict, MIN_REPLY_TOKENS)) * REPLY_CHARS_PER_TOKEN_BOUND;
    std::optional<QString> Raw = chat(SystemPrompt, UserPrompt, Options);
    if (!Raw.has_value()) {
        return std::nullopt;
    }
    // A completion cut before its first whole sentence becomes empty and is reported as no reply.
    if (_last_chat.IsCut) {
        // Only whole sentences leave a reply that stopped at its limit.
        Raw = cut_to_last_whole_sentence(*Raw);
        if (Raw->isEmpty()) {
            return std::nullopt;
        }
    }
    if (!check_text(*Raw).IsSafe) {
        log_ai_error(QStringLiteral("guard_blocked_output:import"));
        return std::nullopt;
    }
    return Raw;
}

// ---- Selection rewrite -----------------------------------------------------------------

QStringList numeric_fingerprint(const QString& Text) {
    QStringList Numbers;
    QRegularExpressionMatchIterator Matches = number_pattern().globalMatch(Text);
    while (Matches.hasNext()) {
        Numbers.append(Matches.next().captured(0).remove(QLatin1Char(',')));
    }
    std::sort(Numbers.begin(), Numbers.end(),
              [](const QString& Left, const QString& Right) { return Left.toUcs4() < Right.toUcs4(); });
    return Numbers;
}

// Peels off what a model puts around a rewrite, from the outside in: fence, heading marks, opening
// remark, quotes. The opening remark has to go before the quotes are looked at, because the quotes
// often start behind it.
QString QwenTextProvider::_postprocess_rewrite(const QString& RawText) {
    static const QString OPENING_QUOTES = QStringLiteral("\"'\u201C\u2018");
    static const QString CLOSING_QUOTES = QStringLiteral("\"'\u201D\u2019");
    QString Text = trim_unicode(RawText);
    Text = trim_unicode(remove_fences(Text));
    Text.remove(markdown_heading_pattern());
    const QRegularExpressionMatch Preamble = rewrite_preamble_pattern().match(Text);
    if (Preamble.hasMatch()) {
        Text.remove(Preamble.capturedStart(), Preamble.capturedLength());
    }
    Text = trim_unicode(Text);
    // Both ends must carry a quote mark, so a passage that merely starts with a quotation keeps
    // it. The length test keeps a lone quote mark from serving as both.
    if (Text.size() >= 2 && OPENING_QUOTES.contains(Text.front()) && CLOSING_QUOTES.contains(Text.back())) {
        Text = trim_unicode(Text.mid(1, Text.size() - 2));
    }
    return strip_plan_labels(Text);
}

// Asks the model for a rewrite and keeps it if it is complete, readable as English, of similar
// length and has the same numbers. Otherwise the offline rewrite of the same passage is returned,
// so the caller receives a text on each path.
QString QwenTextProvider::rewrite(const QString& Text, const QString& Mode,
                                  const std::optional<AIWritingPreferences>& Preferences) {
    const QString Source = trim_unicode(Text);
    const auto FallBack = [&] { return _fallback->rewrite(Source, Mode, Preferences); };
    const qsizetype SourceLength = code_point_count(Source);
    // Very short passages give the model nothing to work on and very long ones would not come back
    // whole; both go straight to the offline rewrite, without a request.
    if (SourceLength < MIN_REWRITE_INPUT_CHARS || SourceLength > MAX_REWRITE_INPUT_CHARS) {
        return FallBack();
    }
    if (!check_text(Source).IsSafe) {
        log_ai_error(QStringLiteral("guard_blocked_rewrite_input:") + Mode);
        return FallBack();
    }
    ChatOptions Options;
    Options.NumPredict = REWRITE_NUM_PREDICT;
    Options.Preferences = Preferences;
    Options.TemperatureFloor = REWRITE_TEMPERATURE;
    // A rewrite longer than the longest one kept is not read on; a line of preamble or a
    // fence around it is room enough besides.
    Options.MaxReplyChars =
        static_cast<qsizetype>(std::ceil(double(SourceLength) * REWRITE_MAX_LENGTH_RATIO)) + REWRITE_WRAPPING_CHARS;
    const std::optional<QString> Reply =
        chat(build_rewrite_system_prompt(), build_rewrite_prompt(Mode, Source), Options);
    if (!Reply.has_value()) {
        return FallBack();
    }
    // A reply refused here is told as refused: the caller reads why from last_chat().
    const auto Refused = [&](const QString& Why) {
        // chat itself succeeded, so the reason has to be written over its outcome before the
        // fallback runs.
        _last_chat.Failure = AiFailure{AiFailureKind::NoUsableText, Why};
        return FallBack();
    };
    if (_last_chat.IsCut) {
        // Part of the selection would be lost.
        log_ai_error(QStringLiteral("rewrite_rejected_cut:") + Mode);
        return Refused(QStringLiteral("its rewrite was cut off before the end"));
    }
    const QString Candidate = _postprocess_rewrite(*Reply);
    const qsizetype CandidateLength = code_point_count(Candidate);
    // Measured after the cleaning, so a reply that was mostly wrapping counts as empty.
    if (CandidateLength < MIN_REWRITE_INPUT_CHARS || !check_text(Candidate).IsSafe) {
        log_ai_error(QStringLiteral("rewrite_rejected_empty_or_unsafe:") + Mode);
        return Refused(QString());
    }
    if (!reads_as_english(Candidate)) {
        log_ai_error(QStringLiteral("rewrite_rejected_language:") + Mode);
        _last_chat.Failure = AiFailure{AiFailureKind::WrongLanguage, QString()};
        return FallBack();
    }
    const double Ratio = double(CandidateLength) / double(std::max<qsizetype>(SourceLength, 1));
    // A much shorter text has probably dropped content and a much longer one has probably added
    // some. With a ratio of 0.3 the first message is chosen, provided the lower bound is above
    // that.
    if (Ratio < REWRITE_MIN_LENGTH_RATIO || Ratio > REWRITE_MAX_LENGTH_RATIO) {
        log_ai_error(QStringLiteral("rewrite_rejected_length:") + Mode + QLatin1Char(':') + format_fixed(Ratio, 2));
        return Refused(Ratio < REWRITE_MIN_LENGTH_RATIO
                           ? QStringLiteral("its rewrite left out much of the passage")
                           : QStringLiteral("its rewrite was far longer than the passage"));
    }
    // Compares digits alone, in both directions: a lost number and an added one are equally a
    // refusal.
    if (numeric_fingerprint(Candidate) != numeric_fingerprint(Source)) {
        log_ai_error(QStringLiteral("rewrite_rejected_numbers_changed:") + Mode);
        return Refused(QStringLiteral("its rewrite changed the passage\u2019s numbers"));
    }
    // A figure the rewrite adds in words ("forty percent") is checked as a section draft's
    // are: the passage and the writer's facts approve it, nothing else does.
    const auto [Marked, Unconfirmed] = mark_unapproved_figures(Candidate, Preferences.value_or(AIWritingPreferences()),
                                                               QStringList{Source} << document_texts());
    // Set even when the count is zero, which clears the value of an earlier rewrite or section.
    set_figures_to_confirm(Unconfirmed);
    if (Unconfirmed > 0) {
        log_ai_error(QStringLiteral("unapproved_figures[%1]:rewrite:").arg(Unconfirmed) + Mode);
    }
    return polished(Marked, Preferences);
}

// ---- The factory -----------------------------------------------------------------------

std::unique_ptr<AiTextProvider> AiTextProviderFactory::create(const std::optional<AppConfig>& Config) {
    // Passes when no application object exists, as in a plain test program. Q_ASSERT_X is checked
    // in debug builds; release builds normally leave it out.
    Q_ASSERT_X(
        QCoreApplication::instance() == nullptr || QThread::currentThread() != QCoreApplication::instance()->thread(),
        "AiTextProviderFactory::create", "the readiness check may wait for the model server");
    const AppConfig Settings = Config.has_value() ? *Config : AppConfig::load();
    if (!Settings.use_slm) {
        // Switched off by the settings, so no failure is attached: the writer has nothing to be
        // told.
        return std::make_unique<OfflineTextProvider>();
    }
    AiModelManager& Manager = AiModelManager::instance();
    if (Manager.ensure_ready() != AiModelState::READY) {
        const AiDiagnosis Why = Manager.diagnosis();
        return std::make_unique<OfflineTextProvider>(
            AiFailure{AiFailureKind::ModelUnavailable, Why.IsProblem() ? Why.Headline : QString()});
    }
    const QString Tag = Manager.model_tag();
    if (Tag == QLatin1String(MODEL_TAG_LARGE)) {
        const std::optional<qint64> Free = available_ram_mb();
        // If the free memory cannot be determined, the large model is used as planned.
        if (Free.has_value() && *Free < Manager.profile().FreeRamFloorMb) {
            const QString Small = QString::fromLatin1(MODEL_TAG_SMALL);
            // The small model must already be installed, since nothing is downloaded at this
            // point.
            if (Manager.is_tag_installed(Small)) {
                log_ai_error(QStringLiteral("batch_on_small_model:low_free_ram"));
                return std::make_unique<QwenTextProvider>(Small);
            }
            log_ai_error(QStringLiteral("batch_offline:low_free_ram"));
            return std::make_unique<OfflineTextProvider>(
                AiFailure{AiFailureKind::ModelUnavailable, QStringLiteral("not enough free memory")});
        }
    }
    return std::make_unique<QwenTextProvider>(Tag);
}
