#!/usr/bin/env python3
"""Writes Word documents in the shapes real grant proposals and donor forms have.

    make_test_documents.py --seed N --count K --out DIR [--formats docx,doc,rtf,pdf]

Each seed from N to N+K-1 gives one proposal, written as DOCX directly (zipfile, no
package of Word's), then turned into the other formats with LibreOffice. The document's
name carries its seed and its shapes ("seed0007_nested-table_endnotes.docx"), so a failure
names the seed that makes it again. Beside each document a "<stem>.shapes.json" lists, for
every shape, the texts and the count of pictures the generator put in it: the reader check
holds the import to them as well (pandoc does not read every shape), and uses them to tell
the losses of a shape with a known fault from new ones.

The same seed gives the same document on every machine (Python's own random, no clock).
"""

import argparse
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import zipfile
import zlib
from xml.sax.saxutils import escape

# Every shape the generator knows, in the order they appear in names.
SHAPES = [
    "custom-headings",
    "style-numbering",
    "word-numbering",
    "nested-table",
    "cell-controls",
    "footnotes",
    "endnotes",
    "text-box",
    "vml-picture",
    "picture",
    "fields",
    "contents",
    "two-columns",
    "header-footer",
    "tracked-changes",
    "rtl",
    "devanagari",
    "symbols",
    "cell-text-box",
    "deleted-mark",
    "column-break",
    "cell-picture",
    "cover-page",
    "note-table",
    "diagram",
    "page-break-cover",
    "cover-list",
    "number-title",
]

ORGANISATIONS = ["Asha Trust", "Kestrel Valley Water Society", "Green Hands Collective", "Mwangaza Foundation",
                 "Rio Claro Youth Network", "Sahel Farmers Union", "Lakeshore Health Alliance"]
DONORS = ["Northbridge Foundation", "the Ostara Fund", "the Civic Water Facility", "Hallam Trust",
          "the Regional Development Bank"]
PLACES = ["Kestrel Valley", "Upper Marsabit", "Rio Claro", "Tillaberi", "the Kisumu lakeshore", "Barmer district"]
THEMES = ["safe water", "maternal health", "girls' schooling", "climate-smart farming", "youth employment",
          "sanitation"]
VERBS = ["train", "equip", "support", "reach", "connect", "mentor", "survey"]
PEOPLE = ["households", "community health workers", "teachers", "smallholder farmers", "young women",
          "village committees"]
EXTRAS = ["in close partnership with local government", "over the three project years",
          "with a clear exit plan", "drawing on our earlier pilot", "with quarterly public reporting",
          "through existing community groups", "at a cost below the regional average"]
SECTION_NAMES = ["Executive Summary", "Background and Need", "Objectives", "Activities", "Monitoring and Evaluation",
                 "Sustainability", "Risk Management", "Organisational Capacity", "Budget Narrative"]
SUB_NAMES = ["Baseline Survey", "Community Training", "Infrastructure Works", "Partnerships", "Reporting",
             "Staffing", "Safeguarding"]
SUBSUB_NAMES = ["First Quarter", "Second Quarter", "Field Visits", "Data Quality"]
BUDGET_ITEMS = ["Project coordinator", "Field officers", "Training workshops", "Water filters", "Travel",
                "Monitoring visits", "Office rent", "Audit"]
ARABIC = ["نعمل مع المجتمعات المحلية لتوفير مياه الشرب النظيفة لكل أسرة في القرية.",
          "يهدف المشروع إلى تدريب مئتي عامل صحي خلال السنة الأولى.",
          "نلتزم بتقديم تقارير شفافة إلى الجهة المانحة كل ثلاثة أشهر."]
HINDI = ["हम गाँव के हर परिवार तक साफ़ पीने का पानी पहुँचाने के लिए काम करते हैं।",
         "परियोजना के पहले वर्ष में दो सौ स्वास्थ्य कार्यकर्ताओं को प्रशिक्षित किया जाएगा।",
         "हम हर तीन महीने में दानदाता को पारदर्शी रिपोर्ट देंगे।"]
HINDI_HEADINGS = ["सामुदायिक भागीदारी", "परियोजना का सारांश"]

W_NS = ('xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" '
        'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
        'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
        'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture" '
        'xmlns:wps="http://schemas.microsoft.com/office/word/2010/wordprocessingShape" '
        'xmlns:mc="http://schemas.openxmlformats.org/markup-compatibility/2006" '
        'xmlns:v="urn:schemas-microsoft-com:vml" '
        'xmlns:o="urn:schemas-microsoft-com:office:office" '
        'xmlns:w14="http://schemas.microsoft.com/office/word/2010/wordml" '
        'mc:Ignorable="w14"')
XML_HEAD = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
# A fixed time for every archive entry, so a seed writes the same bytes.
ZIP_TIME = (2024, 1, 1, 0, 0, 0)


def png_bytes(width, height, rgb):
    """A small one-colour PNG."""
    raw = b"".join(b"\x00" + bytes(rgb) * width for _ in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def run(text, props=""):
    rpr = f"<w:rPr>{props}</w:rPr>" if props else ""
    return f'<w:r>{rpr}<w:t xml:space="preserve">{escape(text)}</w:t></w:r>'


def para(inner, ppr=""):
    return f"<w:p><w:pPr>{ppr}</w:pPr>{inner}</w:p>" if ppr else f"<w:p>{inner}</w:p>"


def styled(style, text, extra_ppr=""):
    return para(run(text), f'<w:pStyle w:val="{style}"/>{extra_ppr}')


def cell(inner, width=2400):
    return f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr>{inner}</w:tc>'


def table(rows, widths):
    grid = "".join(f'<w:gridCol w:w="{w}"/>' for w in widths)
    body = "".join(f"<w:tr>{''.join(row)}</w:tr>" for row in rows)
    return ('<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/></w:tblPr>'
            f"<w:tblGrid>{grid}</w:tblGrid>{body}</w:tbl>")


def simple_table(rows, widths):
    return table([[cell(para(run(text)), widths[i]) for i, text in enumerate(row)] for row in rows], widths)


class Proposal:
    """One seeded proposal being written: the body's XML, its notes, pictures and the
    texts each shape holds."""

    def __init__(self, seed):
        self.seed = seed
        self.rng = random.Random(seed)
        self.shapes = self.choose_shapes()
        self.body = []
        self.footnotes = []
        self.endnotes = []
        self.pictures = []  # (relationship id, file name, bytes)
        self.texts = {shape: [] for shape in self.shapes}
        self.pictures_of = {"vml-picture": 0, "picture": 0, "cell-picture": 0}
        self.deleted = []  # text struck out under tracked changes: no reader shows it
        self.bookmark = 0
        self.diagrams = []  # the data parts of the diagrams (SmartArt), in order

    def choose_shapes(self):
        # Seed s always carries shape s mod N, so any run of N seeds holds every shape; the
        # rest are drawn.
        chosen = {SHAPES[self.seed % len(SHAPES)]}
        for shape in SHAPES:
            if self.rng.random() < 0.3:
                chosen.add(shape)
        return [shape for shape in SHAPES if shape in chosen]

    def has(self, shape):
        return shape in self.shapes

    def note(self, shape, text):
        if shape in self.texts:
            self.texts[shape].append(text)

    def sentence(self):
        r = self.rng
        return (f"We will {r.choice(VERBS)} {r.randint(2, 60) * 10} {r.choice(PEOPLE)} in {r.choice(PLACES)} "
                f"to improve {r.choice(THEMES)} {r.choice(EXTRAS)}.")

    def paragraph_text(self, sentences=None):
        return " ".join(self.sentence() for _ in range(sentences or self.rng.randint(1, 3)))

    # ---- headings
    def heading(self, level, text):
        if self.has("custom-headings") and level <= 2:
            self.body.append(styled(["MySection", "MySubsection"][level - 1], text))
            self.note("custom-headings", text)
        else:
            self.body.append(styled(f"Heading{level}", text))

    # ---- body paragraphs with the inline shapes
    def body_paragraph(self):
        text = self.paragraph_text()
        inner = run(text)
        if self.has("note-table") and not any(isinstance(n, tuple) for n in self.footnotes):
            rows = [["Year 1", f"EUR {self.rng.randint(2, 40) * 500:,}"],
                    ["Year 2", f"EUR {self.rng.randint(2, 40) * 500:,}"]]
            lead = "Costs by year:"
            self.footnotes.append((lead, simple_table(rows, [1800, 1800])))
            inner += f'<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="{len(self.footnotes)}"/></w:r>'
            for text in [lead] + [text for row in rows for text in row]:
                self.note("note-table", text)
        elif self.has("footnotes") and (not self.footnotes or self.rng.random() < 0.4):
            note_text = f"Figures from the {self.rng.choice(PLACES)} district survey of {self.rng.randint(2015, 2023)}."
            self.footnotes.append(note_text)
            inner += f'<w:r><w:rPr><w:rStyle w:val="FootnoteReference"/></w:rPr><w:footnoteReference w:id="{len(self.footnotes)}"/></w:r>'
            self.note("footnotes", note_text)
        elif self.has("endnotes") and (not self.endnotes or self.rng.random() < 0.4):
            note_text = f"See the annual report of {self.rng.choice(DONORS)}, page {self.rng.randint(3, 90)}."
            self.endnotes.append(note_text)
            inner += f'<w:r><w:rPr><w:rStyle w:val="EndnoteReference"/></w:rPr><w:endnoteReference w:id="{len(self.endnotes)}"/></w:r>'
            self.note("endnotes", note_text)
        self.body.append(para(inner))

    def tracked_paragraph(self):
        kept = self.sentence()
        inserted = f"The committee also asked for {self.rng.randint(2, 9)} more water points."
        deleted = "This sentence was struck out in review."
        self.body.append(para(
            run(kept + " ")
            + f'<w:ins w:id="{900 + self.seed % 50}" w:author="Reviewer" w:date="2024-01-01T00:00:00Z">{run(inserted)}</w:ins>'
            + f'<w:del w:id="{950 + self.seed % 40}" w:author="Reviewer" w:date="2024-01-01T00:00:00Z">'
              f'<w:r><w:delText xml:space="preserve"> {escape(deleted)}</w:delText></w:r></w:del>'))
        self.note("tracked-changes", inserted)
        self.deleted.append(deleted)

    def field_paragraph(self):
        # A cross-reference to a bookmarked date (a DATE field would be worked out again by
        # LibreOffice on the day of the conversion) and a page count, as Word keeps them.
        date = f"{self.rng.randint(1, 28)} March {self.rng.randint(2024, 2026)}"
        self.bookmark += 1
        name = f"_Ref{self.seed:04d}{self.bookmark:02d}"
        self.body.append(para(
            run("Deadline for the first report: ")
            + f'<w:bookmarkStart w:id="{self.bookmark}" w:name="{name}"/>{run(date)}<w:bookmarkEnd w:id="{self.bookmark}"/>'
            + run(".")))
        self.body.append(para(
            run("This proposal holds to the deadline of ")
            + '<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
            + f'<w:r><w:instrText xml:space="preserve"> REF {name} \\h </w:instrText></w:r>'
            + '<w:r><w:fldChar w:fldCharType="separate"/></w:r>'
            + run(date)
            + '<w:r><w:fldChar w:fldCharType="end"/></w:r>'
            + run(" and is valid for ")
            + '<w:fldSimple w:instr=" NUMPAGES "><w:r><w:t>12</w:t></w:r></w:fldSimple>'
            + run(" pages.")))
        self.note("fields", date)

    def symbols_paragraph(self):
        # Characters Word stores as a symbol font's own codes (w:sym, and a run typed in the
        # Symbol font), a hyphen that must not break and one that only marks a break.
        people = self.rng.randint(2, 40) * 10
        self.body.append(para(
            run(f"Reach: {people} ")
            + '<w:r><w:sym w:font="Symbol" w:char="F0B3"/></w:r>'
            + run(" target, co")
            + '<w:r><w:noBreakHyphen/></w:r>'
            + run("operative mainte")
            + '<w:r><w:softHyphen/></w:r>'
            + run("nance ")
            + '<w:r><w:rPr><w:rFonts w:ascii="Symbol" w:hAnsi="Symbol"/></w:rPr><w:t>\uf061</w:t></w:r>'
            + run(" rate.")))
        self.note("symbols", f"Reach: {people} \u2265 target, co\u2011operative mainte\u00adnance \u03b1 rate.")

    def cell_text_box(self):
        text = f"Boxed note: {self.rng.randint(2, 40) * 10} wells checked."
        box_p = para(run(text))
        box = ('<w:r><w:pict><v:shape id="CellBox" style="width:144pt;height:36pt"><v:textbox>'
               f'<w:txbxContent>{box_p}</w:txbxContent></v:textbox></v:shape></w:pict></w:r>')
        widths = [3600, 5400]
        # The box alone in its cell, as forms hold a boxed answer.
        self.body.append(table([[cell(para(run("Field check")), widths[0]), cell(para(box), widths[1])]], widths))
        self.note("cell-text-box", text)

    def deleted_mark_paragraph(self):
        # A paragraph whose mark a reviewer deleted: Word shows it run on into the next one.
        first = f"The {self.rng.choice(PEOPLE)} met in {self.rng.choice(PLACES)}"
        second = f"and agreed on {self.rng.randint(2, 9)} new water points."
        self.body.append(
            f'<w:p><w:pPr><w:rPr><w:del w:id="{700 + self.seed % 50}" w:author="Reviewer" '
            f'w:date="2024-01-01T00:00:00Z"/></w:rPr></w:pPr>{run(first)}</w:p>')
        self.body.append(para(run(second)))
        self.note("deleted-mark", f"{first} {second}")

    def column_break_paragraph(self):
        before = self.sentence()
        after = self.sentence()
        self.body.append(para(run(before) + '<w:r><w:br w:type="column"/></w:r>'))
        self.body.append(para(run(after)))
        self.note("column-break", before)
        self.note("column-break", after)

    def number_title(self):
        # A section number typed on a line of its own before its title, which is set in bold
        # by hand, as old Word files set a section apart: the two read as one numbered heading.
        number = str(self.rng.randint(2, 9))
        title = f"{self.rng.choice(SUB_NAMES)} in {self.rng.choice(PLACES)}"
        text = self.paragraph_text(2)
        self.body.append(para(run(number)))
        self.body.append(para(run(title, "<w:b/>")))
        self.body.append(para(run(text)))
        self.note("number-title", title)
        self.note("number-title", text)

    def text_box(self):
        text = f"Key figure: {self.rng.randint(2, 40) * 100} people reached in {self.rng.choice(PLACES)}."
        box_p = para(run(text))
        self.bookmark += 1
        drawing = (
            '<w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="1" '
            'behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
            '<wp:positionH relativeFrom="column"><wp:posOffset>0</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="paragraph"><wp:posOffset>0</wp:posOffset></wp:positionV>'
            '<wp:extent cx="2743200" cy="685800"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/>'
            f'<wp:docPr id="{100 + self.bookmark}" name="Text Box {self.bookmark}"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
            '<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="2743200" cy="685800"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr>'
            f'<wps:txbx><w:txbxContent>{box_p}</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing>')
        fallback = ('<w:pict><v:shapetype id="_x0000_t202" coordsize="21600,21600" o:spt="202" path="m,l,21600r21600,l21600,xe"/>'
                    f'<v:shape id="TextBox{self.bookmark}" type="#_x0000_t202" style="width:216pt;height:54pt">'
                    f'<v:textbox><w:txbxContent>{box_p}</w:txbxContent></v:textbox></v:shape></w:pict>')
        self.body.append(para(
            f'<w:r><mc:AlternateContent><mc:Choice Requires="wps">{drawing}</mc:Choice>'
            f'<mc:Fallback>{fallback}</mc:Fallback></mc:AlternateContent></w:r>'))
        self.note("text-box", text)

    def cover_page(self, title, subtitle):
        # Word's cover page: a building block whose text box holds the title and subtitle as
        # controls bound to the document's properties, filled in (no prompt shown).
        def control(alias, text):
            return (f'<w:sdt><w:sdtPr><w:alias w:val="{alias}"/><w:tag w:val=""/><w:showingPlcHdr w:val="0"/>'
                    f'<w:text/></w:sdtPr><w:sdtContent>{para(run(text))}</w:sdtContent></w:sdt>')
        box = control("Title", title) + control("Subtitle", subtitle)
        self.bookmark += 1
        drawing = (
            '<w:drawing><wp:anchor distT="0" distB="0" distL="114300" distR="114300" simplePos="0" relativeHeight="2" '
            'behindDoc="0" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
            '<wp:positionH relativeFrom="page"><wp:posOffset>914400</wp:posOffset></wp:positionH>'
            '<wp:positionV relativeFrom="page"><wp:posOffset>2743200</wp:posOffset></wp:positionV>'
            '<wp:extent cx="5486400" cy="1828800"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapSquare wrapText="bothSides"/>'
            f'<wp:docPr id="{100 + self.bookmark}" name="Cover {self.bookmark}"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
            '<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="5486400" cy="1828800"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr>'
            f'<wps:txbx><w:txbxContent>{box}</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>'
            '</a:graphicData></a:graphic></wp:anchor></w:drawing>')
        fallback = (f'<w:pict><v:shape id="Cover{self.bookmark}" type="#_x0000_t202" style="width:432pt;height:144pt">'
                    f'<v:textbox><w:txbxContent>{box}</w:txbxContent></v:textbox></v:shape></w:pict>')
        self.body.append(
            '<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Cover Pages"/><w:docPartUnique/></w:docPartObj>'
            '</w:sdtPr><w:sdtContent>'
            + para(f'<w:r><mc:AlternateContent><mc:Choice Requires="wps">{drawing}</mc:Choice>'
                   f'<mc:Fallback>{fallback}</mc:Fallback></mc:AlternateContent></w:r>')
            + para('<w:r><w:br w:type="page"/></w:r>') + '</w:sdtContent></w:sdt>')
        self.note("cover-page", title)
        self.note("cover-page", subtitle)

    def diagram(self):
        # A diagram (SmartArt) of three steps: its words stand in its data part alone (no
        # drawing of it is kept beside).
        steps = [f"{self.rng.choice(VERBS).capitalize()} {self.rng.randint(2, 30)} {self.rng.choice(PEOPLE)}"
                 for _ in range(3)]
        index = len(self.diagrams) + 1
        points = '<dgm:pt modelId="{0}" type="doc"><dgm:prSet/><dgm:spPr/><dgm:t><a:bodyPr/><a:p><a:endParaRPr lang="en-GB"/></a:p></dgm:t></dgm:pt>'
        connections = ""
        for number, step in enumerate(steps, 1):
            points += (f'<dgm:pt modelId="{{{number}}}"><dgm:prSet phldrT="[Text]"/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/>'
                       f'<a:p><a:r><a:rPr lang="en-GB"/><a:t>{escape(step)}</a:t></a:r></a:p></dgm:t></dgm:pt>')
            connections += f'<dgm:cxn modelId="{{c{number}}}" srcId="{{0}}" destId="{{{number}}}" srcOrd="{number - 1}" destOrd="0"/>'
            self.note("diagram", step)
        self.diagrams.append(
            f'{XML_HEAD}<dgm:dataModel xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" '
            f'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main"><dgm:ptLst>{points}</dgm:ptLst>'
            f'<dgm:cxnLst>{connections}</dgm:cxnLst><dgm:bg/><dgm:whole/></dgm:dataModel>')
        self.body.append(para(
            '<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="5486400" cy="1600200"/>'
            f'<wp:docPr id="{300 + index}" name="Diagram {index}"/><wp:cNvGraphicFramePr/>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/diagram">'
            '<dgm:relIds xmlns:dgm="http://schemas.openxmlformats.org/drawingml/2006/diagram" '
            f'r:dm="rIdDgm{index}" r:lo="rIdDgmLo{index}" r:qs="rIdDgmQs{index}" r:cs="rIdDgmCs{index}"/>'
            '</a:graphicData></a:graphic></wp:inline></w:drawing></w:r>'))

    def add_picture(self, rgb):
        rid = f"rIdPic{len(self.pictures) + 1}"
        name = f"image{len(self.pictures) + 1}.png"
        self.pictures.append((rid, name, png_bytes(16, 12, rgb)))
        return rid

    def vml_picture(self):
        rid = self.add_picture((40, 120, 200))
        title = f"Map of {self.rng.choice(PLACES)}"
        self.body.append(para(
            '<w:r><w:pict><v:shapetype id="_x0000_t75" coordsize="21600,21600" o:spt="75" path="m@4@5l@4@11@9@11@9@5xe" '
            'filled="f" stroked="f"/>'
            f'<v:shape id="Picture{len(self.pictures)}" type="#_x0000_t75" style="width:120pt;height:90pt">'
            f'<v:imagedata r:id="{rid}" o:title="{escape(title)}"/></v:shape></w:pict></w:r>'))
        self.pictures_of["vml-picture"] += 1

    def drawing_picture(self):
        self.body.append(para(self.drawing_run()))
        self.pictures_of["picture"] += 1

    def cell_picture(self):
        # A picture beside its caption in a table, as a report shows a site photo.
        caption = f"Site photo from {self.rng.choice(PLACES)}"
        widths = [3600, 5400]
        self.body.append(table([[cell(para(run(caption)), widths[0]), cell(para(self.drawing_run()), widths[1])]],
                               widths))
        self.pictures_of["cell-picture"] += 1
        self.note("cell-picture", caption)

    def drawing_run(self):
        rid = self.add_picture((200, 90, 30))
        alt = f"Photo of a training session in {self.rng.choice(PLACES)}"
        n = len(self.pictures)
        return (
            '<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="1828800" cy="1371600"/>'
            f'<wp:docPr id="{200 + n}" name="Picture {n}" descr="{escape(alt)}"/>'
            '<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
            f'<pic:nvPicPr><pic:cNvPr id="{200 + n}" name="image{n}.png"/><pic:cNvPicPr/></pic:nvPicPr>'
            f'<pic:blipFill><a:blip r:embed="{rid}"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            '<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1828800" cy="1371600"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r>')

    # ---- lists
    def lists(self):
        items = [(0, self.sentence()) for _ in range(self.rng.randint(2, 3))]
        items.insert(1, (1, f"{self.rng.randint(2, 30)} {self.rng.choice(PEOPLE)} trained in the first year"))
        if self.has("style-numbering"):
            for level, text in items:
                self.body.append(styled(["ActivityBullet", "ActivityBullet2"][level], text))
                self.note("style-numbering", text)
        elif self.has("word-numbering"):
            num = self.rng.choice([1, 2])
            for level, text in items:
                self.body.append(para(run(text), '<w:pStyle w:val="ListParagraph"/>'
                                      f'<w:numPr><w:ilvl w:val="{level}"/><w:numId w:val="{num}"/></w:numPr>'))
                self.note("word-numbering", text)
        else:
            for _, text in items:
                self.body.append(para(run(text)))

    # ---- tables
    def budget(self):
        rows = [["Item", "Unit cost (EUR)", "Units", "Total (EUR)"]]
        total = 0
        items = self.rng.sample(BUDGET_ITEMS, self.rng.randint(3, 5))
        for item in items:
            cost = self.rng.randint(2, 90) * 100
            units = self.rng.randint(1, 24)
            total += cost * units
            rows.append([item, f"{cost:,}", str(units), f"{cost * units:,}"])
        widths = [3600, 1800, 1200, 1800]
        xml_rows = [[cell(para(run(text)), widths[i]) for i, text in enumerate(row)] for row in rows]
        if self.has("nested-table"):
            year1 = self.rng.randint(5, 20) * 1000
            year2 = self.rng.randint(1, 9) * 1000
            inner = simple_table([["Year 1", f"EUR {year1:,}"], ["Year 2", f"EUR {year2:,}"]], [1400, 1400])
            total += year1 + year2
            xml_rows.append([cell(para(run("Treatment plants")), widths[0]),
                             cell(inner + para(""), widths[1] + widths[2]).replace(
                                 "</w:tcPr>", '<w:gridSpan w:val="2"/></w:tcPr>', 1),
                             cell(para(run(f"{year1 + year2:,}")), widths[3])])
            for text in ["Year 1", f"EUR {year1:,}", "Year 2", f"EUR {year2:,}"]:
                self.note("nested-table", text)
        xml_rows.append([cell(para(run("Total")), widths[0]), cell(para(""), widths[1]), cell(para(""), widths[2]),
                         cell(para(run(f"{total:,}")), widths[3])])
        self.body.append(table(xml_rows, widths))
        self.body.append(para(run(f"The total asked of {self.rng.choice(DONORS)} is EUR {total:,}.")))

    def form_table(self):
        org = self.rng.choice(ORGANISATIONS)
        contact = self.rng.choice(["Meera Rao", "Joseph Otieno", "Ana Lima", "Fatou Diallo"])
        year = str(self.rng.randint(1985, 2015))
        widths = [3600, 5400]
        # A control inside the cell's paragraph, a control around the cell's paragraph, and
        # a control around the whole cell: the three ways Word forms hold their fields.
        run_control = ('<w:sdt><w:sdtPr><w:alias w:val="Organisation"/><w:tag w:val="org"/></w:sdtPr>'
                       f'<w:sdtContent>{run(org)}</w:sdtContent></w:sdt>')
        block_control = ('<w:sdt><w:sdtPr><w:alias w:val="Contact"/><w:tag w:val="contact"/></w:sdtPr>'
                         f'<w:sdtContent>{para(run(contact))}</w:sdtContent></w:sdt>')
        cell_control = ('<w:sdt><w:sdtPr><w:alias w:val="Founded"/><w:tag w:val="founded"/></w:sdtPr>'
                        f'<w:sdtContent>{cell(para(run(year)), widths[1])}</w:sdtContent></w:sdt>')
        rows = [
            [cell(para(run("Name of organisation")), widths[0]), cell(para(run_control), widths[1])],
            [cell(para(run("Contact person")), widths[0]), cell(block_control, widths[1])],
            [cell(para(run("Year founded")), widths[0]), cell_control],
        ]
        self.body.append(table(rows, widths))
        for text in [org, contact, year]:
            self.note("cell-controls", text)

    def contents(self, headings):
        entries = []
        for index, (level, text) in enumerate(headings):
            anchor = f"_Toc{self.seed:04d}{index:03d}"
            entries.append(para(
                f'<w:hyperlink w:anchor="{anchor}" w:history="1">{run(text)}'
                '<w:r><w:tab/></w:r>'
                '<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
                f'<w:r><w:instrText xml:space="preserve"> PAGEREF {anchor} \\h </w:instrText></w:r>'
                '<w:r><w:fldChar w:fldCharType="separate"/></w:r>'
                f'{run(str(index + 2))}<w:r><w:fldChar w:fldCharType="end"/></w:r></w:hyperlink>',
                f'<w:pStyle w:val="TOC{min(level, 3)}"/><w:tabs><w:tab w:val="right" w:leader="dot" w:pos="9350"/></w:tabs>'))
        first = entries[0]
        entries[0] = first.replace(
            "</w:pPr>", "</w:pPr><w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
            '<w:r><w:instrText xml:space="preserve"> TOC \\o "1-3" \\h \\z \\u </w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="separate"/></w:r>', 1)
        entries.append('<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')
        return ('<w:sdt><w:sdtPr><w:docPartObj><w:docPartGallery w:val="Table of Contents"/><w:docPartUnique/>'
                '</w:docPartObj></w:sdtPr><w:sdtContent>'
                + styled("TOCHeading", "Contents") + "".join(entries) + "</w:sdtContent></w:sdt>")

    def columns_break(self, count):
        return para("", f'<w:sectPr><w:type w:val="continuous"/><w:pgSz w:w="11906" w:h="16838"/>'
                        f'<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440" w:header="708" '
                        f'w:footer="708" w:gutter="0"/><w:cols w:num="{count}" w:space="708"/></w:sectPr>')

    # ---- the whole document
    def build(self):
        r = self.rng
        org = r.choice(ORGANISATIONS)
        title = f"{r.choice(THEMES).capitalize()} for {r.choice(PLACES)}"
        subtitle = f"A proposal by {org} to {r.choice(DONORS)}"
        if self.has("cover-page"):
            self.cover_page(title, subtitle)
        elif self.has("page-break-cover"):
            # A cover typed by hand: the title and subtitle as plain lines, the page ended by a
            # page break in the subtitle's own paragraph.
            self.body.append(para(run(title)))
            self.body.append(para(run(subtitle) + '<w:r><w:br w:type="page"/></w:r>'))
            self.note("page-break-cover", title)
            self.note("page-break-cover", subtitle)
        else:
            self.body.append(styled("Title", title))
            self.body.append(para(run(subtitle)))
        if self.has("cover-list"):
            # The proposal's points in brief, a bulleted list between the title and the first
            # heading.
            for _ in range(r.randint(3, 5)):
                text = self.sentence()
                self.body.append(para(run(text), '<w:pStyle w:val="ListParagraph"/>'
                                      '<w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr>'))
                self.note("cover-list", text)
        sections = r.sample(SECTION_NAMES, r.randint(4, 6))
        plan = []
        for name in sections:
            subs = r.sample(SUB_NAMES, r.randint(0, 2))
            plan.append((name, [(sub, r.sample(SUBSUB_NAMES, r.randint(0, 1))) for sub in subs]))
        if self.has("contents"):
            headings = []
            for name, subs in plan:
                headings.append((1, name))
                headings.extend((2, sub) for sub, _ in subs)
            self.body.append(self.contents(headings))
            self.note("contents", "Contents")
        if self.has("cell-controls"):
            self.form_table()
        # The shapes that stand in a paragraph of their own, one in each section from the first.
        writers = {"tracked-changes": self.tracked_paragraph, "fields": self.field_paragraph, "text-box": self.text_box,
                   "vml-picture": self.vml_picture, "picture": self.drawing_picture, "symbols": self.symbols_paragraph,
                   "cell-text-box": self.cell_text_box, "deleted-mark": self.deleted_mark_paragraph,
                   "column-break": self.column_break_paragraph, "cell-picture": self.cell_picture,
                   "diagram": self.diagram, "number-title": self.number_title}
        inline_shapes = [s for s in writers if self.has(s)]
        for index, (name, subs) in enumerate(plan):
            if self.has("two-columns") and index == 1:
                self.body.append(self.columns_break(1))
            self.heading(1, name)
            for _ in range(r.randint(1, 2)):
                self.body_paragraph()
            if index == 0 and self.has("rtl"):
                for text in r.sample(ARABIC, 2):
                    self.body.append(para(run(text, '<w:rtl/><w:rFonts w:cs="Arial"/>'), '<w:bidi/><w:jc w:val="right"/>'))
                    self.note("rtl", text)
            if index == 1 and self.has("devanagari"):
                heading = r.choice(HINDI_HEADINGS)
                self.body.append(styled("Heading2", heading))
                self.note("devanagari", heading)
                for text in r.sample(HINDI, 2):
                    self.body.append(para(run(text, '<w:rFonts w:cs="Mangal"/><w:lang w:bidi="hi-IN"/>')))
                    self.note("devanagari", text)
            if inline_shapes:
                writers[inline_shapes.pop(0)]()
            if index == 1:
                self.lists()
            if name == "Budget Narrative" or index == len(plan) - 1:
                self.budget()
            for sub, subsubs in subs:
                self.heading(2, sub)
                self.body_paragraph()
                for subsub in subsubs:
                    self.heading(3, subsub)
                    self.body_paragraph()
            if self.has("two-columns") and index == 1:
                self.body.append(self.columns_break(2))
        for shape in inline_shapes:
            writers[shape]()
        self.body.append(para(run(f"Contact: {org}, {r.choice(PLACES)}.")))

    # ---- the package
    def document_xml(self):
        refs = ""
        if self.has("header-footer"):
            refs = '<w:headerReference w:type="default" r:id="rIdHeader1"/><w:footerReference w:type="default" r:id="rIdFooter1"/>'
        sect = (f'<w:sectPr>{refs}<w:pgSz w:w="11906" w:h="16838"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" '
                'w:left="1440" w:header="708" w:footer="708" w:gutter="0"/><w:cols w:space="708"/></w:sectPr>')
        return f'{XML_HEAD}<w:document {W_NS}><w:body>{"".join(self.body)}{sect}</w:body></w:document>'

    def notes_xml(self, kind, texts):
        tag = kind[:-1]  # footnote / endnote
        separators = (f'<w:{tag} w:type="separator" w:id="-1"><w:p><w:r><w:separator/></w:r></w:p></w:{tag}>'
                      f'<w:{tag} w:type="continuationSeparator" w:id="0"><w:p><w:r><w:continuationSeparator/></w:r></w:p></w:{tag}>')
        style = "FootnoteReference" if tag == "footnote" else "EndnoteReference"
        ref = "footnoteRef" if tag == "footnote" else "endnoteRef"
        # A note is its text, or its text and the XML that follows it (a table in the note).
        notes = "".join(
            f'<w:{tag} w:id="{i + 1}"><w:p><w:pPr><w:pStyle w:val="{"FootnoteText" if tag == "footnote" else "EndnoteText"}"/></w:pPr>'
            f'<w:r><w:rPr><w:rStyle w:val="{style}"/></w:rPr><w:{ref}/></w:r>{run(" " + (text if isinstance(text, str) else text[0]))}</w:p>'
            f'{"" if isinstance(text, str) else text[1] + para("")}</w:{tag}>'
            for i, text in enumerate(texts))
        return f"{XML_HEAD}<w:{kind} {W_NS}>{separators}{notes}</w:{kind}>"

    def write_docx(self, path):
        rels = [('rIdStyles', 'styles', 'styles.xml'), ('rIdNumbering', 'numbering', 'numbering.xml'),
                ('rIdSettings', 'settings', 'settings.xml'), ('rIdFootnotes', 'footnotes', 'footnotes.xml'),
                ('rIdEndnotes', 'endnotes', 'endnotes.xml')]
        if self.has("header-footer"):
            rels += [('rIdHeader1', 'header', 'header1.xml'), ('rIdFooter1', 'footer', 'footer1.xml')]
        rel_base = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
        doc_rels = "".join(f'<Relationship Id="{i}" Type="{rel_base}{t}" Target="{target}"/>' for i, t, target in rels)
        doc_rels += "".join(f'<Relationship Id="{rid}" Type="{rel_base}image" Target="media/{name}"/>'
                            for rid, name, _ in self.pictures)
        doc_rels += "".join(f'<Relationship Id="rIdDgm{i + 1}" Type="{rel_base}diagramData" Target="diagrams/data{i + 1}.xml"/>'
                            for i in range(len(self.diagrams)))
        ct = "application/vnd.openxmlformats-officedocument.wordprocessingml."
        overrides = [("/word/document.xml", ct + "document.main+xml"), ("/word/styles.xml", ct + "styles+xml"),
                     ("/word/numbering.xml", ct + "numbering+xml"), ("/word/settings.xml", ct + "settings+xml"),
                     ("/word/footnotes.xml", ct + "footnotes+xml"), ("/word/endnotes.xml", ct + "endnotes+xml"),
                     ("/docProps/core.xml", "application/vnd.openxmlformats-package.core-properties+xml")]
        if self.has("header-footer"):
            overrides += [("/word/header1.xml", ct + "header+xml"), ("/word/footer1.xml", ct + "footer+xml")]
        overrides += [(f"/word/diagrams/data{i + 1}.xml", "application/vnd.openxmlformats-officedocument.drawingml.diagramData+xml")
                      for i in range(len(self.diagrams))]
        content_types = (f'{XML_HEAD}<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                         '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                         '<Default Extension="xml" ContentType="application/xml"/>'
                         '<Default Extension="png" ContentType="image/png"/>'
                         + "".join(f'<Override PartName="{p}" ContentType="{c}"/>' for p, c in overrides) + "</Types>")
        package_rels = (f'{XML_HEAD}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
                        f'<Relationship Id="rId1" Type="{rel_base}officeDocument" Target="word/document.xml"/>'
                        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/package/2006/relationships/'
                        'metadata/core-properties" Target="docProps/core.xml"/></Relationships>')
        core = (f'{XML_HEAD}<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" '
                'xmlns:dc="http://purl.org/dc/elements/1.1/"><dc:creator>Test documents</dc:creator></cp:coreProperties>')
        org = ORGANISATIONS[self.seed % len(ORGANISATIONS)]
        header = f'{XML_HEAD}<w:hdr {W_NS}>{styled("Header", f"{org} - Grant proposal")}</w:hdr>'
        footer = (f'{XML_HEAD}<w:ftr {W_NS}><w:p><w:pPr><w:pStyle w:val="Footer"/></w:pPr>{run("Page ")}'
                  '<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p></w:ftr>')
        if self.seed % 2 == 1:
            # The page number in a text box beside the footer's words, after a typed prefix,
            # as a converted PDF or a designed template sets it.
            number = (para(run("III-") + '<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText '
                           'xml:space="preserve"> PAGE </w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/>'
                           '</w:r>' + run("1") + '<w:r><w:fldChar w:fldCharType="end"/></w:r>'))
            drawing = ('<w:drawing><wp:anchor distT="0" distB="0" distL="0" distR="0" simplePos="0" relativeHeight="1" '
                       'behindDoc="1" locked="0" layoutInCell="1" allowOverlap="1"><wp:simplePos x="0" y="0"/>'
                       '<wp:positionH relativeFrom="page"><wp:posOffset>3800000</wp:posOffset></wp:positionH>'
                       '<wp:positionV relativeFrom="page"><wp:posOffset>9800000</wp:posOffset></wp:positionV>'
                       '<wp:extent cx="457200" cy="152400"/><wp:effectExtent l="0" t="0" r="0" b="0"/><wp:wrapNone/>'
                       '<wp:docPr id="90" name="Page number"/><wp:cNvGraphicFramePr/>'
                       '<a:graphic><a:graphicData uri="http://schemas.microsoft.com/office/word/2010/wordprocessingShape">'
                       '<wps:wsp><wps:cNvSpPr txBox="1"/><wps:spPr><a:xfrm><a:off x="0" y="0"/>'
                       '<a:ext cx="457200" cy="152400"/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></wps:spPr>'
                       f'<wps:txbx><w:txbxContent>{number}</w:txbxContent></wps:txbx><wps:bodyPr/></wps:wsp>'
                       '</a:graphicData></a:graphic></wp:anchor></w:drawing>')
            fallback = ('<w:pict><v:shape id="PageNumber" style="position:absolute;width:36pt;height:12pt">'
                        f'<v:textbox><w:txbxContent>{number}</w:txbxContent></v:textbox></v:shape></w:pict>')
            footer = (f'{XML_HEAD}<w:ftr {W_NS}><w:p><w:pPr><w:pStyle w:val="Footer"/></w:pPr>{run(org)}'
                      f'<w:r><mc:AlternateContent><mc:Choice Requires="wps">{drawing}</mc:Choice>'
                      f'<mc:Fallback>{fallback}</mc:Fallback></mc:AlternateContent></w:r></w:p></w:ftr>')
        parts = [("[Content_Types].xml", content_types), ("_rels/.rels", package_rels), ("docProps/core.xml", core),
                 ("word/document.xml", self.document_xml()),
                 ("word/_rels/document.xml.rels",
                  f'{XML_HEAD}<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">{doc_rels}</Relationships>'),
                 ("word/styles.xml", STYLES_XML), ("word/numbering.xml", NUMBERING_XML),
                 ("word/settings.xml", f'{XML_HEAD}<w:settings {W_NS}><w:defaultTabStop w:val="708"/></w:settings>'),
                 ("word/footnotes.xml", self.notes_xml("footnotes", self.footnotes)),
                 ("word/endnotes.xml", self.notes_xml("endnotes", self.endnotes))]
        if self.has("header-footer"):
            parts += [("word/header1.xml", header), ("word/footer1.xml", footer)]
        parts += [(f"word/diagrams/data{i + 1}.xml", data) for i, data in enumerate(self.diagrams)]
        with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
            for name, text in parts:
                archive.writestr(zipfile.ZipInfo(name, ZIP_TIME), text.encode("utf-8"), zipfile.ZIP_DEFLATED)
            for _, name, data in self.pictures:
                archive.writestr(zipfile.ZipInfo(f"word/media/{name}", ZIP_TIME), data, zipfile.ZIP_DEFLATED)

    def stem(self):
        return f"seed{self.seed:04d}_" + "_".join(self.shapes)

    def manifest(self):
        return {"seed": self.seed, "deleted": self.deleted,
                "shapes": {shape: {"texts": texts, "pictures": self.pictures_of.get(shape, 0)}
                           for shape, texts in self.texts.items()}}


def style_xml(style_id, name, ppr="", rpr="", based_on="", kind="paragraph", extra=""):
    based = f'<w:basedOn w:val="{based_on}"/>' if based_on else ""
    return (f'<w:style w:type="{kind}" w:styleId="{style_id}"><w:name w:val="{name}"/>{based}{extra}'
            f'<w:pPr>{ppr}</w:pPr><w:rPr>{rpr}</w:rPr></w:style>')


STYLES_XML = (
    f'{XML_HEAD}<w:styles {W_NS}>'
    '<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Calibri" w:hAnsi="Calibri" w:cs="Arial"/>'
    '<w:sz w:val="22"/><w:szCs w:val="22"/></w:rPr></w:rPrDefault><w:pPrDefault><w:pPr><w:spacing w:after="160"/>'
    '</w:pPr></w:pPrDefault></w:docDefaults>'
    + style_xml("Normal", "Normal", extra='<w:qFormat/>').replace('w:styleId="Normal"', 'w:default="1" w:styleId="Normal"')
    + style_xml("Title", "Title", '<w:spacing w:after="240"/>', '<w:b/><w:sz w:val="48"/>', "Normal")
    + style_xml("Heading1", "heading 1", '<w:keepNext/><w:spacing w:before="360"/><w:outlineLvl w:val="0"/>',
                '<w:b/><w:sz w:val="32"/><w:szCs w:val="32"/>', "Normal", extra='<w:next w:val="Normal"/><w:qFormat/>')
    + style_xml("Heading2", "heading 2", '<w:keepNext/><w:spacing w:before="240"/><w:outlineLvl w:val="1"/>',
                '<w:b/><w:sz w:val="28"/><w:szCs w:val="28"/>', "Normal", extra='<w:next w:val="Normal"/><w:qFormat/>')
    + style_xml("Heading3", "heading 3", '<w:keepNext/><w:spacing w:before="200"/><w:outlineLvl w:val="2"/>',
                '<w:b/><w:i/><w:sz w:val="24"/>', "Normal", extra='<w:next w:val="Normal"/><w:qFormat/>')
    # An organisation's own heading styles, based on Word's: the outline level comes from the base.
    + style_xml("MySection", "My Section", "", '<w:color w:val="1F4E79"/>', "Heading1", extra='<w:qFormat/>')
    + style_xml("MySubsection", "My Subsection", "", '<w:color w:val="2E74B5"/>', "Heading2", extra='<w:qFormat/>')
    + style_xml("ListParagraph", "List Paragraph", '<w:ind w:left="720"/>', "", "Normal")
    # Bullets carried by the style itself, as many templates do.
    + style_xml("ActivityBullet", "Activity Bullet", '<w:numPr><w:numId w:val="3"/></w:numPr><w:ind w:left="720" w:hanging="360"/>',
                "", "Normal")
    + style_xml("ActivityBullet2", "Activity Bullet 2",
                '<w:numPr><w:ilvl w:val="1"/><w:numId w:val="3"/></w:numPr><w:ind w:left="1440" w:hanging="360"/>', "",
                "Normal")
    + style_xml("TOCHeading", "TOC Heading", '<w:outlineLvl w:val="9"/>', "", "Heading1")
    + style_xml("TOC1", "toc 1", '<w:spacing w:after="100"/>', "", "Normal")
    + style_xml("TOC2", "toc 2", '<w:spacing w:after="100"/><w:ind w:left="220"/>', "", "Normal")
    + style_xml("TOC3", "toc 3", '<w:spacing w:after="100"/><w:ind w:left="440"/>', "", "Normal")
    + style_xml("Header", "header", "", "", "Normal")
    + style_xml("Footer", "footer", "", "", "Normal")
    + style_xml("FootnoteText", "footnote text", '<w:spacing w:after="0"/>', '<w:sz w:val="20"/>', "Normal")
    + style_xml("EndnoteText", "endnote text", '<w:spacing w:after="0"/>', '<w:sz w:val="20"/>', "Normal")
    + style_xml("FootnoteReference", "footnote reference", "", '<w:vertAlign w:val="superscript"/>', kind="character")
    + style_xml("EndnoteReference", "endnote reference", "", '<w:vertAlign w:val="superscript"/>', kind="character")
    + '<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:tblPr><w:tblBorders>'
    + "".join(f'<w:{side} w:val="single" w:sz="4" w:space="0" w:color="auto"/>'
              for side in ["top", "left", "bottom", "right", "insideH", "insideV"])
    + '</w:tblBorders></w:tblPr></w:style></w:styles>')


def abstract_num(num_id, formats):
    levels = "".join(
        f'<w:lvl w:ilvl="{i}"><w:start w:val="1"/><w:numFmt w:val="{fmt}"/><w:lvlText w:val="{text}"/>'
        f'<w:lvlJc w:val="left"/><w:pPr><w:ind w:left="{720 * (i + 1)}" w:hanging="360"/></w:pPr></w:lvl>'
        for i, (fmt, text) in enumerate(formats))
    return f'<w:abstractNum w:abstractNumId="{num_id}">{levels}</w:abstractNum>'


NUMBERING_XML = (
    f'{XML_HEAD}<w:numbering {W_NS}>'
    + abstract_num(0, [("bullet", "\u2022"), ("bullet", "o"), ("bullet", "\u25aa")])
    + abstract_num(1, [("decimal", "%1."), ("lowerLetter", "%2)"), ("lowerRoman", "%3.")])
    + abstract_num(2, [("bullet", "\u2013"), ("bullet", "\u2022"), ("bullet", "o")])
    + '<w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>'
    + '<w:num w:numId="2"><w:abstractNumId w:val="1"/></w:num>'
    + '<w:num w:numId="3"><w:abstractNumId w:val="2"/></w:num></w:numbering>')


FILTERS = {"doc": "doc:MS Word 97", "rtf": "rtf", "pdf": "pdf", "docx": "docx"}


def convert(sources, fmt, out_dir, timeout):
    """Turns every DOCX of sources into fmt in out_dir with LibreOffice, in one run with a
    profile of its own; a file that did not come out is tried once more, then reported."""
    soffice = shutil.which("soffice") or shutil.which("libreoffice")
    if soffice is None:
        sys.exit("make_test_documents: LibreOffice (soffice) is not on the PATH; run scripts/setup.sh")

    def target(source):
        return os.path.join(out_dir, os.path.splitext(os.path.basename(source))[0] + "." + fmt)

    missing = list(sources)
    for attempt in range(2):
        with tempfile.TemporaryDirectory(prefix="lo_profile_") as profile:
            command = [soffice, f"-env:UserInstallation=file://{profile}", "--headless", "--norestore",
                       "--convert-to", FILTERS[fmt], "--outdir", out_dir] + missing
            try:
                subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               timeout=timeout + 20 * len(missing), check=False)
            except subprocess.TimeoutExpired:
                pass
        missing = [s for s in missing if not (os.path.exists(target(s)) and os.path.getsize(target(s)) > 0)]
        if not missing:
            return
    sys.exit(f"make_test_documents: LibreOffice did not turn {len(missing)} document(s) into {fmt} after two tries: "
             + ", ".join(os.path.basename(s) for s in missing))


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seed", type=int, default=0, help="first seed")
    parser.add_argument("--count", type=int, default=len(SHAPES), help="how many documents (seeds)")
    parser.add_argument("--out", required=True, help="folder to write into (made when missing)")
    parser.add_argument("--formats", default="docx,doc,rtf,pdf", help="comma-separated: docx, doc, rtf, pdf")
    parser.add_argument("--timeout", type=int, default=120, help="seconds one LibreOffice run may take")
    args = parser.parse_args()
    formats = [f.strip() for f in args.formats.split(",") if f.strip()]
    unknown = [f for f in formats if f not in FILTERS]
    if unknown:
        sys.exit(f"make_test_documents: unknown format(s): {', '.join(unknown)}")
    os.makedirs(args.out, exist_ok=True)
    # The DOCX are written to a working folder when DOCX is not asked for.
    work = tempfile.mkdtemp(prefix="docx_") if "docx" not in formats else args.out
    written = []
    try:
        for seed in range(args.seed, args.seed + args.count):
            proposal = Proposal(seed)
            proposal.build()
            path = os.path.join(work, proposal.stem() + ".docx")
            proposal.write_docx(path)
            with open(os.path.join(args.out, proposal.stem() + ".shapes.json"), "w", encoding="utf-8") as out:
                json.dump(proposal.manifest(), out, ensure_ascii=False, indent=1)
            written.append(path)
        for fmt in formats:
            if fmt != "docx":
                convert(written, fmt, args.out, args.timeout)
    finally:
        if work != args.out:
            shutil.rmtree(work, ignore_errors=True)
    print(f"make_test_documents: {len(written)} document(s), seeds {args.seed} to {args.seed + args.count - 1}, "
          f"as {', '.join(formats)} in {args.out}")


if __name__ == "__main__":
    main()
