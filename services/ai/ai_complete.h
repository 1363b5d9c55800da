#pragma once

#include <QString>
#include <functional>
#include <optional>

// The one way a writing aid reaches a model: system prompt, user prompt, reply budget in
// tokens and sampling temperature; the raw reply, or none when the model gave no answer. It
// may take long and may throw: callers count an error as no reply.
using Complete = std::function<std::optional<QString>(const QString& SystemPrompt, const QString& UserPrompt,
                                                      int NumPredict, double Temperature)>;
