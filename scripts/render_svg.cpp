// Renders an SVG file to a PNG of the SVG's own pixel size (8-bit RGBA, transparent
// outside the drawing). Used by render_logo.sh; not part of the program.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int Argc, char** Argv) {
    QGuiApplication App(Argc, Argv);
    if (Argc != 3) {
        std::fprintf(stderr, "usage: render_svg INPUT.svg OUTPUT.png\n");
        return 2;
    }
    QSvgRenderer Renderer(QString::fromLocal8Bit(Argv[1]));
    if (!Renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", Argv[1]);
        return 1;
    }
    QImage Image(Renderer.defaultSize(), QImage::Format_ARGB32);
    Image.fill(Qt::transparent);
    QPainter Painter(&Image);
    Painter.setRenderHint(QPainter::Antialiasing);
    Renderer.render(&Painter);
    Painter.end();
    return Image.save(QString::fromLocal8Bit(Argv[2]), "PNG") ? 0 : 1;
}
