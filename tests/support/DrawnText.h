#pragma once
// How a text is drawn in a font: the glyphs no installed font could give
// (drawn as the missing-glyph box) and the families that drew the rest.
#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QStringList>
#include <QTextLayout>

struct DrawnText {
    int missing = 0;
    QStringList families;
};

inline DrawnText Draw(const QString& text, const QFont& font) {
    DrawnText d;
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    for (const QGlyphRun& run : layout.glyphRuns()) {
        if (!d.families.contains(run.rawFont().familyName()))
            d.families << run.rawFont().familyName();
        for (quint32 glyph : run.glyphIndexes())
            if (glyph == 0) ++d.missing;
    }
    return d;
}
