#!/usr/bin/env python3
"""The public surface of the screen classes: for every class and struct declared in a header
under screens/, and for MainWindow in views/main_window.h, the number of public methods and
public data members, largest first.

Usage: public_surface.py <source root> [--top N] [--qobject-only]
                         [--check-data <allowed-list file>]

A careful reader of headers, not a compiler: it drops comments, strings and preprocessor lines,
follows braces, and counts the declarations of each class body's public sections (a struct
starts public). Signals, Qt's macros (Q_OBJECT, Q_PROPERTY, ...), friends, using and typedef
lines, static_asserts, nested types, deleted functions and static data (constants) are not
counted; constructors, destructors, operators and public slots are methods. A nested class is
listed on its own as Outer::Inner.

--qobject-only keeps the classes with Q_OBJECT (the screens, dialogs and widgets; the plain
records are left out). --check-data makes it a check: it exits 1 when a Q_OBJECT class exposes
public data members and is not named in the given file (one class name a line, # starts a
comment); it prints the offenders, and the listed classes that no longer need their line."""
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
    if re.match(r'(friend|using|typedef|static_assert)\b', S):
        return None
    S = re.sub(r'^template\s*<.*?>\s*(?=[A-Za-z_~])', '', S, flags=re.S)
    Flat = drop_angles(S)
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
            if TYPE_START.match(Statement):
                Close = matching_brace(Text, I)
                Head = CLASS_HEAD.search(Statement.rstrip())
                if Head:
                    read_body(Text, I + 1, Close - 1, Name + '::' + Head.group(2), Head.group(1) == 'struct',
                              Classes)
                # What follows the nested type up to ';' belongs to its declaration.
                Semi = Text.find(';', Close)
                I = End if Semi < 0 else Semi + 1
                Statement = ''
                continue
            Close = matching_brace(Text, I)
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
        Text = strip_source(Handle.read())
    Classes = []
    Statement = ''
    I = 0
    while I < len(Text):
        C = Text[I]
        if C == '{':
            Head = CLASS_HEAD.search(Statement.rstrip())
            Close = matching_brace(Text, I)
            if Head and TYPE_START.match(Statement.split(';')[-1].split('}')[-1]):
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
    """(path, record) for each class in screens/**/*.h and for MainWindow."""
    Found = []
    for Folder, Dirs, Files in os.walk(os.path.join(Root, 'screens')):
        Dirs.sort()
        for FileName in sorted(Files):
            if FileName.endswith('.h'):
                Path = os.path.join(Folder, FileName)
                for Record in classes_in(Path):
                    Found.append((os.path.relpath(Path, Root), Record))
    MainHeader = os.path.join(Root, 'views', 'main_window.h')
    if os.path.exists(MainHeader):
        for Record in classes_in(MainHeader):
            if Record['name'] == 'MainWindow':
                Found.append(('views/main_window.h', Record))
    Found.sort(key=lambda Item: (-(Item[1]['methods'] + Item[1]['data']), Item[1]['name']))
    return Found


def main():
    Parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    Parser.add_argument('root')
    Parser.add_argument('--top', type=int, default=0, help='print only the N largest')
    Parser.add_argument('--qobject-only', action='store_true')
    Parser.add_argument('--check-data', metavar='ALLOWED')
    Parser.add_argument('--names', action='store_true', help='also print the public members')
    Args = Parser.parse_args()
    if not os.path.isdir(os.path.join(Args.root, 'screens')):
        print(f'{Args.root}: no screens/ folder here', file=sys.stderr)
        return 2
    Found = surface(Args.root)
    if Args.qobject_only or Args.check_data:
        Found = [Item for Item in Found if Item[1]['qobject']]
    if Args.check_data:
        Allowed = set()
        with open(Args.check_data, encoding='utf-8') as Handle:
            for Line in Handle:
                Line = Line.split('#')[0].strip()
                if Line:
                    Allowed.add(Line)
        Exposed = [Item for Item in Found if Item[1]['data'] > 0]
        Offenders = [Item for Item in Exposed if Item[1]['name'] not in Allowed]
        for Path, Record in Offenders:
            print(f"{Path}: {Record['name']} has {Record['data']} public data member(s): "
                  f"{', '.join(Record['data_names'])}")
        ExposedNames = {Item[1]['name'] for Item in Exposed}
        for Name in sorted(Allowed - ExposedNames):
            print(f'{Name} has no public data member any more: its line in {Args.check_data} can go')
        print(f'{len(Offenders)} screen class(es) with public data members outside the allowed list')
        return 1 if Offenders else 0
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
