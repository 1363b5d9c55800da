#include "utils/word_matcher.h"

#include <QHash>
#include <algorithm>
#include <functional>

WordMatcher::WordMatcher(const QStringList& WordsA, const QStringList& WordsB, std::size_t KeptRuns)
    : _kept_runs(std::max<std::size_t>(KeptRuns, 1)) {
    QHash<QString, int> Numbers;
    Numbers.reserve(WordsB.size());
    const auto number_of = [&Numbers](const QString& Word) {
        const auto Found = Numbers.constFind(Word);
        if (Found != Numbers.constEnd()) {
            return *Found;
        }
        const int Next = static_cast<int>(Numbers.size());
        Numbers.insert(Word, Next);
        return Next;
    };
    _b.reserve(WordsB.size());
    for (const QString& Word : WordsB) {
        _b.push_back(number_of(Word));
    }
    _a.reserve(WordsA.size());
    for (const QString& Word : WordsA) {
        _a.push_back(number_of(Word));
    }
    _positions_in_b.resize(Numbers.size());
    for (qsizetype Position = 0; Position < static_cast<qsizetype>(_b.size()); ++Position) {
        _positions_in_b[_b[Position]].push_back(static_cast<int>(Position));
    }
    const qsizetype CountB = static_cast<qsizetype>(_b.size());
    if (CountB >= 200) {
        const qsizetype Threshold = CountB / 100 + 1;
        for (std::vector<int>& Positions : _positions_in_b) {
            if (static_cast<qsizetype>(Positions.size()) > Threshold) {
                Positions.clear();
                Positions.shrink_to_fit();
            }
        }
    }
    _previous_run.assign(_b.size(), 0);
    _current_run.assign(_b.size(), 0);
    _collect_long_runs();
    _compute_blocks();
}

void WordMatcher::_keep_run(qsizetype EndA, qsizetype EndB, qsizetype Size) {
    if (Size < _run_floor) {
        return;
    }
    _long_runs.push_back({EndA - Size + 1, EndB - Size + 1, Size});
    if (_long_runs.size() < 2 * _kept_runs) {
        return;
    }
    // Raise the floor to the size of the _kept_runs-th longest run and drop the shorter ones;
    // when ties at that size keep too many, to one above it.
    std::vector<qsizetype> Sizes;
    Sizes.reserve(_long_runs.size());
    for (const MatchingBlock& Run : _long_runs) {
        Sizes.push_back(Run.Size);
    }
    std::nth_element(Sizes.begin(), Sizes.begin() + (_kept_runs - 1), Sizes.end(), std::greater<>());
    const auto drop_below = [this](qsizetype Floor) {
        _run_floor = Floor;
        std::erase_if(_long_runs, [Floor](const MatchingBlock& Run) { return Run.Size < Floor; });
    };
    drop_below(Sizes[_kept_runs - 1]);
    if (_long_runs.size() >= 2 * _kept_runs) {
        drop_below(_run_floor + 1);
    }
}

void WordMatcher::_collect_long_runs() {
    const qsizetype CountA = static_cast<qsizetype>(_a.size());
    const qsizetype CountB = static_cast<qsizetype>(_b.size());
    for (qsizetype I = 0; I < CountA; ++I) {
        for (const int J : _positions_in_b[_a[I]]) {
            _current_run[J] = (J > 0 ? _previous_run[J - 1] : 0) + 1;
            _current_touched.push_back(J);
        }
        // A run of the previous row that this row does not lengthen ends there. Most runs
        // are shorter than the floor: their end is not even looked for.
        for (const int J : _previous_touched) {
            if (_previous_run[J] >= _run_floor && (J + 1 >= CountB || _current_run[J + 1] == 0)) {
                _keep_run(I - 1, J, _previous_run[J]);
            }
            _previous_run[J] = 0;
        }
        _previous_touched.clear();
        std::swap(_previous_run, _current_run);
        std::swap(_previous_touched, _current_touched);
    }
    for (const qsizetype J : _previous_touched) {
        _keep_run(CountA - 1, J, _previous_run[J]);
        _previous_run[J] = 0;
    }
    _previous_touched.clear();
    std::erase_if(_long_runs, [this](const MatchingBlock& Run) { return Run.Size < _run_floor; });
    std::sort(_long_runs.begin(), _long_runs.end(),
              [](const MatchingBlock& Left, const MatchingBlock& Right) { return Left.StartA < Right.StartA; });
    for (const MatchingBlock& Run : _long_runs) {
        _longest_run = std::max(_longest_run, Run.Size);
    }
}

std::optional<MatchingBlock> WordMatcher::_longest_kept_run(qsizetype LowA, qsizetype HighA, qsizetype LowB,
                                                            qsizetype HighB) const {
    // A window's runs are the whole texts' runs cut to it. Ties go as in the row-by-row
    // search: the earliest start in A, then in B.
    MatchingBlock Best{LowA, LowB, 0};
    auto Run = std::lower_bound(_long_runs.begin(), _long_runs.end(), LowA - _longest_run,
                                [](const MatchingBlock& Kept, qsizetype Start) { return Kept.StartA < Start; });
    for (; Run != _long_runs.end() && Run->StartA < HighA; ++Run) {
        const qsizetype Skip = std::max({qsizetype(0), LowA - Run->StartA, LowB - Run->StartB});
        const qsizetype Keep = std::min({Run->Size, HighA - Run->StartA, HighB - Run->StartB});
        if (Keep <= Skip) {
            continue;
        }
        const MatchingBlock Cut{Run->StartA + Skip, Run->StartB + Skip, Keep - Skip};
        if (Cut.Size > Best.Size ||
            (Cut.Size == Best.Size &&
             (Cut.StartA < Best.StartA || (Cut.StartA == Best.StartA && Cut.StartB < Best.StartB)))) {
            Best = Cut;
        }
    }
    // Shorter runs were not kept: the answer is certain only when it is at least as long as
    // the floor, or when nothing was ever dropped.
    if (Best.Size >= _run_floor || _run_floor == 1) {
        return Best;
    }
    return std::nullopt;
}

MatchingBlock WordMatcher::_find_longest_match(qsizetype LowA, qsizetype HighA, qsizetype LowB, qsizetype HighB) {
    const std::optional<MatchingBlock> Kept = _longest_kept_run(LowA, HighA, LowB, HighB);
    MatchingBlock Best = Kept.value_or(MatchingBlock{LowA, LowB, 0});
    for (qsizetype I = LowA; !Kept && I < HighA; ++I) {
        const std::vector<int>& Positions = _positions_in_b[_a[I]];
        // Only the positions inside the window count: skip to the first at LowB or later.
        for (auto At = std::lower_bound(Positions.begin(), Positions.end(), LowB); At != Positions.end(); ++At) {
            const qsizetype J = *At;
            if (J >= HighB) {
                break;
            }
            const int Run = (J > 0 ? _previous_run[J - 1] : 0) + 1;
            _current_run[J] = Run;
            _current_touched.push_back(static_cast<int>(J));
            if (Run > Best.Size) {
                Best = {I - Run + 1, J - Run + 1, Run};
            }
        }
        for (const qsizetype J : _previous_touched) {
            _previous_run[J] = 0;
        }
        _previous_touched.clear();
        std::swap(_previous_run, _current_run);
        std::swap(_previous_touched, _current_touched);
    }
    for (const qsizetype J : _previous_touched) {
        _previous_run[J] = 0;
    }
    _previous_touched.clear();

    // Popular words start no match but may lengthen one at either end.
    while (Best.StartA > LowA && Best.StartB > LowB && _a[Best.StartA - 1] == _b[Best.StartB - 1]) {
        --Best.StartA;
        --Best.StartB;
        ++Best.Size;
    }
    while (Best.StartA + Best.Size < HighA && Best.StartB + Best.Size < HighB &&
           _a[Best.StartA + Best.Size] == _b[Best.StartB + Best.Size]) {
        ++Best.Size;
    }
    return Best;
}

void WordMatcher::_compute_blocks() {
    struct Window {
        qsizetype LowA, HighA, LowB, HighB;
    };
    const qsizetype CountA = static_cast<qsizetype>(_a.size());
    const qsizetype CountB = static_cast<qsizetype>(_b.size());
    // A work stack, not recursion: long texts split into very many windows.
    std::vector<Window> Pending{{0, CountA, 0, CountB}};
    QList<MatchingBlock> Found;
    while (!Pending.empty()) {
        const Window Current = Pending.back();
        Pending.pop_back();
        const MatchingBlock Match = _find_longest_match(Current.LowA, Current.HighA, Current.LowB, Current.HighB);
        if (Match.Size == 0) {
            continue;
        }
        Found.append(Match);
        if (Current.LowA < Match.StartA && Current.LowB < Match.StartB) {
            Pending.push_back({Current.LowA, Match.StartA, Current.LowB, Match.StartB});
        }
        if (Match.StartA + Match.Size < Current.HighA && Match.StartB + Match.Size < Current.HighB) {
            Pending.push_back({Match.StartA + Match.Size, Current.HighA, Match.StartB + Match.Size, Current.HighB});
        }
    }
    std::sort(Found.begin(), Found.end(), [](const MatchingBlock& Left, const MatchingBlock& Right) {
        return Left.StartA != Right.StartA ? Left.StartA < Right.StartA : Left.StartB < Right.StartB;
    });
    for (const MatchingBlock& Block : Found) {
        if (!_blocks.isEmpty()) {
            MatchingBlock& Last = _blocks.last();
            if (Last.StartA + Last.Size == Block.StartA && Last.StartB + Last.Size == Block.StartB) {
                Last.Size += Block.Size;
                continue;
            }
        }
        _blocks.append(Block);
    }
    _blocks.append({CountA, CountB, 0});
}

QList<WordOpcode> WordMatcher::opcodes() const {
    QList<WordOpcode> Result;
    qsizetype I = 0;
    qsizetype J = 0;
    for (const MatchingBlock& Block : _blocks) {
        if (I < Block.StartA && J < Block.StartB) {
            Result.append({QStringLiteral("replace"), I, Block.StartA, J, Block.StartB});
        } else if (I < Block.StartA) {
            Result.append({QStringLiteral("delete"), I, Block.StartA, J, Block.StartB});
        } else if (J < Block.StartB) {
            Result.append({QStringLiteral("insert"), I, Block.StartA, J, Block.StartB});
        }
        I = Block.StartA + Block.Size;
        J = Block.StartB + Block.Size;
        if (Block.Size > 0) {
            Result.append({QStringLiteral("equal"), Block.StartA, I, Block.StartB, J});
        }
    }
    return Result;
}

double WordMatcher::ratio() const {
    const qsizetype Total = static_cast<qsizetype>(_a.size() + _b.size());
    if (Total == 0) {
        return 1.0;
    }
    qsizetype Matched = 0;
    for (const MatchingBlock& Block : _blocks) {
        Matched += Block.Size;
    }
    return 2.0 * static_cast<double>(Matched) / static_cast<double>(Total);
}
