#!/usr/bin/env python3
"""The public surface of the screen classes: for every class and struct declared in a header
under screens/ or views/, the number of public methods and
public data members, largest first.

Usage: public_surface.py <source root> [--top N] [--qobject-only] [--names]
                         [--private CLASS [CLASS ...]]
       public_surface.py --self-test

A careful reader of headers, not a compiler: it drops comments, strings and preprocessor lines,
follows braces, and counts the declarations of each class body's public sections (a struct
starts public). Signals, Qt's macros (Q_OBJECT, Q_PROPERTY, ...), friends, using and typedef
lines, static_asserts, nested types, deleted functions and static data (constants) are not
counted; constructors, destructors, operators and public slots are methods. A nested class is
listed on its own as Outer::Inner.

--qobject-only keeps the classes with Q_OBJECT (the screens, dialogs and widgets; the plain
records are left out). --names prints each class's public members under it. --private makes it
a check for the classes named: it exits 1, naming the members, when one of them exposes a
public data member, and when one of them is not found (so a renamed class is not passed by
silence)."""
import argparse
import os
import re
import sys

ACCESS = re.compile(r'^\s*(?:Q_[A-Z_]+\b\s*(?:\([^()]*\)\s*)?)*(public|private|protected|signals|Q_SIGNALS)\s*'
                    r'(?:slots|Q_SLOTS)?\s*:$')
QT_MACRO = re.compile(r'^\s*Q_[A-Z_]+\b\s*')
TYPE_START = re.compile(r'^\s*(?:template\s*<[^{;]*?>\s*)?(class|struct|union|enum)\b')
CLASS_HEAD = re.compile(r'(?:^|[\s;}])(class|struct)\s+(?:[A-Z_][A-Z0-9_]*\s+)?([A-Za-z_]\w*)\s*(?:final\s*)?(?::[^{;]*)?$')


def strip_source(Text):
    """The text without comments, string and character literals and preprocessor lines; the
    dropped characters become spaces so that nothing else moves."""
    Text = re.sub(r'R"([^()\s]*)\((?:.|\n)*?\)\1"', '""', Text)
    Out = []
    I = 0
    N = len(Text)
    while I < N:
        C = Text[I]
        if Text.startswith('//', I):
            J = Text.find('\n', I)
            I = N if J < 0 else J
        elif Text.startswith('/*', I):
            J = Text.find('*/', I + 2)
            J = N if J < 0 else J + 2
            Out.append(re.sub(r'[^\n]', ' ', Text[I:J]))
            I = J
        elif C in '"\'':
            J = I + 1
            while J < N and Text[J] != C:
                J += 2 if Text[J] == '\\' else 1
            Out.append(C + C)
            I = J + 1
        else:
            Out.append(C)
            I += 1
    Lines = []
    Continued = False
    for Line in ''.join(Out).split('\n'):
        IsDirective = Continued or Line.lstrip().startswith('#')
        Continued = IsDirective and Line.rstrip().endswith('\\')
        Lines.append('' if IsDirective else Line)
    return '\n'.join(Lines)


def drop_angles(Text):
    """Drops template argument lists, innermost first (so std::function<void(int)> has no '(')."""
    while True:
        Next = re.sub(r'<[^<>(){};=]*>', ' ', Text)
        Next = re.sub(r'<[^<>{};]*>', ' ', Next)
        if Next == Text:
            return Text
        Text = Next


def matching_brace(Text, Open):
    """The index just past the brace that closes the one at Open."""
    Depth = 0
    for I in range(Open, len(Text)):
        if Text[I] == '{':
            Depth += 1
        elif Text[I] == '}':
            Depth -= 1
            if Depth == 0:
                return I + 1
    return len(Text)


def classify(Statement):
    """'method', 'data' or None for one member declaration of a class body."""
    S = Statement.strip()
    while True:
        M = QT_MACRO.match(S)
        if not M:
            break
        S = S[M.end():]
        if S.startswith('('):
            Depth = 0
            for I, C in enumerate(S):
                Depth += C == '('
                Depth -= C == ')'
                if Depth == 0:
                    S = S[I + 1:].lstrip()
                    break
    if not S or S == ';':
        return None
    # Nested type declarations without a body ("struct PendingWrite;") are no members.
    if re.match(r'(friend|using|typedef|static_assert|class|struct|union|enum)\b', S):
        return None
    S = re.sub(r'^template\s*<.*?>\s*(?=[A-Za-z_~])', '', S, flags=re.S)
    # An operator's own symbols ("operator=", "operator()") are part of its name.
    Flat = re.sub(r'\boperator\s*(?:\(\s*\)|[^\s(]+)', 'operator_', drop_angles(S))
    Paren = Flat.find('(')
    Equal = Flat.find('=')
    Brace = Flat.find('{')
    Stops = [X for X in (Equal, Brace) if X >= 0]
    IsMethod = Paren >= 0 and (not Stops or Paren < min(Stops))
    if IsMethod:
        return None if re.search(r'\)\s*(?:const\s*)?(?:noexcept\s*)?=\s*delete\b', Flat) else 'method'
    if re.match(r'(?:inline\s+)?(?:static|constexpr)\b', S) or re.search(r'\bstatic\b', Flat.split('=')[0]):
        return None
    return 'data'


def read_body(Text, Start, End, Name, IsStruct, Classes):
    """Counts the members of the class body Text[Start:End] (between its braces) into Classes,
    with every nested class under its own name."""
    Record = {'name': Name, 'methods': 0, 'data': 0, 'qobject': False, 'method_names': [], 'data_names': []}
    Classes.append(Record)
    Access = 'public' if IsStruct else 'private'
    Statement = ''
    I = Start
    while I < End:
        C = Text[I]
        if C == '{':
            Type = TYPE_START.match(Statement)
            if Type:
                Close = matching_brace(Text, I)
                Head = None if Type.group(1) == 'enum' else CLASS_HEAD.search(Statement.rstrip())
                if Head:
                    read_body(Text, I + 1, Close - 1, Name + '::' + Head.group(2), Head.group(1) == 'struct',
                              Classes)
                # What follows the nested type up to ';' belongs to its declaration.
                Semi = Text.find(';', Close)
                I = End if Semi < 0 else Semi + 1
                Statement = ''
                continue
            Close = matching_brace(Text, I)
            if Statement.count('(') > Statement.count(')'):
                # A braced default argument ("= {}") inside a parameter list.
                Statement += ' {} '
                I = Close
                continue
            Kind = classify(Statement + '{}')
            if Kind == 'method':
                count(Record, Access, Kind, Statement)
                Statement = ''
                I = Close
                if I < End and Text[I:End].lstrip().startswith(';'):
                    I = Text.index(';', I) + 1
                continue
            # A brace initializer: the declaration goes on to its ';'.
            Statement += ' {} '
            I = Close
            continue
        if C == ';':
            count(Record, Access, classify(Statement), Statement)
            Statement = ''
            I += 1
            continue
        Statement += C
        if C == ':':
            M = ACCESS.match(Statement)
            if M:
                if re.search(r'\bQ_OBJECT\b', Statement):
                    Record['qobject'] = True
                Access = 'signals' if M.group(1) in ('signals', 'Q_SIGNALS') else M.group(1)
                Statement = ''
        elif re.search(r'\bQ_OBJECT\b\s$', Statement):
            Record['qobject'] = True
        I += 1
    # Qt's macros end without ';', so the last one may still be pending.
    if re.search(r'\bQ_OBJECT\b', Statement):
        Record['qobject'] = True


def count(Record, Access, Kind, Statement):
    if re.search(r'\bQ_OBJECT\b', Statement):
        Record['qobject'] = True
    if Access != 'public' or Kind is None:
        return
    Flat = ' '.join(drop_angles(Statement).split())
    if Kind == 'method':
        Record['methods'] += 1
        M = re.search(r'([~\w]+|operator\s*\S+)\s*\(', Flat)
        Record['method_names'].append(M.group(1) if M else Flat)
    else:
        Record['data'] += 1
        M = re.search(r'(\w+)\s*(?:\[[^\]]*\])?\s*(?:=|\{\}|$)', Flat)
        Record['data_names'].append(M.group(1) if M else Flat)


def classes_in(Path):
    """Every class and struct defined in the header at Path, counted."""
    with open(Path, encoding='utf-8', errors='replace') as Handle:
        return classes_in_text(Handle.read())


def classes_in_text(Source):
    """Every class and struct defined in the header text Source, counted."""
    Text = strip_source(Source)
    Classes = []
    Statement = ''
    I = 0
    while I < len(Text):
        C = Text[I]
        if C == '{':
            Head = CLASS_HEAD.search(Statement.rstrip())
            Close = matching_brace(Text, I)
            Type = TYPE_START.match(Statement)
            if Head and Type and Type.group(1) != 'enum':
                read_body(Text, I + 1, Close - 1, Head.group(2), Head.group(1) == 'struct', Classes)
                Statement = ''
                I = Close
                continue
            if re.search(r'\bnamespace\b[^;{}]*$', Statement) or re.search(r'extern\s+""\s*$', Statement):
                # Step into a namespace: its classes are read as top-level ones.
                Statement = ''
                I += 1
                continue
            Statement = ''
            I = Close
            continue
        if C in ';}':
            Statement = ''
        else:
            Statement += C
        I += 1
    return Classes


def surface(Root):
    """(path, record) for each class in screens/**/*.h and views/**/*.h."""
    Found = []
    for Top in ('screens', 'views'):
        for Folder, Dirs, Files in os.walk(os.path.join(Root, Top)):
            Dirs.sort()
            for FileName in sorted(Files):
                if FileName.endswith('.h'):
                    Path = os.path.join(Folder, FileName)
                    for Record in classes_in(Path):
                        Found.append((os.path.relpath(Path, Root), Record))
    Found.sort(key=lambda Item: (-(Item[1]['methods'] + Item[1]['data']), Item[1]['name']))
    return Found


def check_private(Found, Names):
    """Prints each named class that exposes public data or is missing; 1 when there is one."""
    Kept = 0
    for Name in Names:
        Matches = [Item for Item in Found if Item[1]['name'] == Name]
        if not Matches:
            print(f'{Name}: no such class under screens/ or views/')
        Exposing = [Item for Item in Matches if Item[1]['data']]
        for Path, Record in Exposing:
            print(f"{Path}: {Name} has {Record['data']} public data member(s): {', '.join(Record['data_names'])}")
        Kept += bool(Matches) and not Exposing
    print(f'{Kept} of {len(Names)} class(es) keep their data private')
    return 0 if Kept == len(Names) else 1


# Headers the reader must count right: (what the case shows, header text, {class: (methods, data)}).
SELF_TEST_CASES = [
    ('access sections, signals and Qt macros', """
class Screen : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int level READ level NOTIFY LevelChanged)
public:
    explicit Screen(QWidget* Parent = nullptr);
    ~Screen() override;
    int level() const { return _level; }
    QLabel* TitleLabel = nullptr;
signals:
    void LevelChanged(int Level);
public slots:
    void refresh();
protected:
    void showEvent(QShowEvent* Event) override;
private:
    int _level = 0;
};""", {'Screen': (4, 1)}),
    ('a class starts private, a struct public', """
class Hidden { int _count = 0; void _step(); };
struct Record { QString Name; int Size = 0; bool is_empty() const; };""", {'Hidden': (0, 0), 'Record': (1, 2)}),
    ('what is not a member: friends, using, constants, deleted functions, nested types', """
class Window : public QMainWindow {
    Q_OBJECT
public:
    friend class WindowProbe;
    using QMainWindow::QMainWindow;
    typedef QList<int> Pages;
    static constexpr int PAGE_COUNT = 7;
    static const QString NAME;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;
    enum class Mode { Plain, Busy };
    struct Pending;
    struct State { int Page = 0; bool IsBusy = false; };
    void show_page(int Page);
};""", {'Window': (1, 0), 'Window::State': (0, 2)}),
    ('braces in defaults, initializers and bodies', """
class Panel : public QWidget {
    Q_OBJECT
public:
    void load(const QStringList& Names = {}, int Limit = int{3});
    std::function<void(int, const QString&)> OnPicked = [](int, const QString&) {};
    QList<int> Sizes{1, 2, 3};
    QMap<QString, QPair<int, int>> Spans;
    bool operator()(int Index) const { if (Index > 0) { return true; } return false; }
    template <class T>
    T* part(const char* Name) const { return findChild<T*>(QString::fromLatin1(Name)); }
};""", {'Panel': (3, 3)}),
    ('comments and strings hide look-alikes', """
// class Ghost { public: int Shown; };
class Note : public QObject {
    Q_OBJECT
public:
    /* int Commented; */
    QString text() const { return QStringLiteral("public: int Quoted; {"); }
};""", {'Note': (1, 0)}),
    ('classes inside namespaces are read', """
namespace screens { namespace detail {
class Inner : public QWidget { Q_OBJECT public: int Value = 0; };
} }""", {'Inner': (0, 1)}),
]


def self_test():
    """Runs the reader on SELF_TEST_CASES; prints each wrong count and returns 1 if there is one."""
    Failures = 0
    for What, Source, Expected in SELF_TEST_CASES:
        Got = {Record['name']: (Record['methods'], Record['data']) for Record in classes_in_text(Source)}
        if Got != Expected:
            Failures += 1
            print(f'{What}: expected {Expected}, read {Got}')
    print(f'{len(SELF_TEST_CASES) - Failures} passed, {Failures} failed')
    return 1 if Failures else 0


def main():
    Parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    Parser.add_argument('root', nargs='?')
    Parser.add_argument('--self-test', action='store_true', help='check the reader on built-in headers')
    Parser.add_argument('--top', type=int, default=0, help='print only the N largest')
    Parser.add_argument('--qobject-only', action='store_true')
    Parser.add_argument('--private', nargs='+', metavar='CLASS', help='fail when one of these has public data')
    Parser.add_argument('--names', action='store_true', help='also print the public members')
    Args = Parser.parse_args()
    if Args.self_test:
        return self_test()
    if Args.root is None or not os.path.isdir(os.path.join(Args.root, 'screens')):
        print(f'{Args.root}: no screens/ folder here', file=sys.stderr)
        return 2
    Found = surface(Args.root)
    if Args.private:
        return check_private(Found, Args.private)
    if Args.qobject_only:
        Found = [Item for Item in Found if Item[1]['qobject']]
    Shown = Found[:Args.top] if Args.top else Found
    Width = max([len(Record['name']) for _, Record in Shown] + [5])
    print(f"{'class':<{Width}}  methods  data  header")
    for Path, Record in Shown:
        print(f"{Record['name']:<{Width}}  {Record['methods']:>7}  {Record['data']:>4}  {Path}")
        if Args.names:
            print(f"    methods: {', '.join(Record['method_names'])}")
            print(f"    data: {', '.join(Record['data_names'])}")
    if Found:
        Path, Record = Found[0]
        print(f"largest: {Record['name']} ({Path}), {Record['methods']} public methods, "
              f"{Record['data']} public data members")
    return 0


if __name__ == '__main__':
    sys.exit(main())
