/*
 * Splits dotted versions into groups, then pads, cuts or compares them up to a given depth.
 * Comparison works on the digits as text, so a long group cannot overflow an integer. Two
 * splitters feed the functions: delimitedGroups keeps an empty group in its place, while
 * pointGroups drops it and moves the later ones forward. TDeep values serve directly as zero-based
 * group indexes, except tdCentenaTercerGrupo, which only Equal accepts.
 */
#include "uQvVersionUtils.h"

#include "Exceptions.h"

#include <QStringList>

namespace {

// That level has the value 4, so a loop up to it would run on to a fifth group.
void refuseCentena(TDeep Level)
{
    if (Level == tdCentenaTercerGrupo)
        throw Exception(QStringLiteral("Función incompatible con Level = tdCentenaTercerGrupo"));
}

// Groups as the delimited-text reading gives them: blanks separate too,
// double quotes group, an empty part between points counts.
QStringList delimitedGroups(const QString &version)
{
    // '16..1' gives 16, an empty group and 1; '16 1.0' gives 16, 1 and 0.
    QStringList out;
    const QStringList parts = version.split(QLatin1Char('.'));
    for (const QString &part : parts) {
        QString p = part;
        p.remove(QLatin1Char('"'));
        const QStringList words = p.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            out << QString();
        else
            out << words;
    }
    // Splitting an empty text still yields one empty part; it is cleared so that an empty version
    // has no groups.
    if (version.isEmpty())
        out.clear();
    return out;
}

QStringList pointGroups(const QString &version)
{
    return version.split(QLatin1Char('.'), Qt::SkipEmptyParts);
}

// Position counts from zero: the fourth group takes four digits and the others three, as in
// 016.001.000.4058.
int widthOf(int position)
{
    return position == 3 ? 4 : 3;
}

// Digits only, leading zeros dropped ("0" for zero); empty when not a number.
QString normalNumber(const QString &group)
{
    const QString g = group.trimmed();
    if (g.isEmpty())
        return QString();
    for (QChar c : g) {
        // isDigit also accepts digits of other scripts, so the code limit keeps to 0 to 9.
        if (!c.isDigit() || c.unicode() > 127)
            return QString();
    }
    qsizetype i = 0;
    // Stops before the last character, so '000' becomes '0' and not an empty text, which would
    // mean 'not a number'.
    while (i < g.size() - 1 && g.at(i) == QLatin1Char('0'))
        ++i;
    return g.mid(i);
}

// Only the sign of the result counts, and Compare reduces it to -1 or 1. An empty group is read as
// 0.
int compareGroups(const QString &a, const QString &b, int position)
{
    const QString na = normalNumber(a.isEmpty() ? QStringLiteral("0") : a);
    const QString nb = normalNumber(b.isEmpty() ? QStringLiteral("0") : b);
    if (!na.isEmpty() && !nb.isEmpty()) {
        // Without leading zeros the longer number is the larger, and at equal length text order is
        // number order: 9 comes before 10 by length, 19 before 21 by text.
        if (na.size() != nb.size())
            return na.size() < nb.size() ? -1 : 1;
        return na.compare(nb);
    }
    // When either group is not a number both are padded and compared as text: '5a' against '12' in
    // the first group becomes '05a' against '012' and ranks higher.
    const int w = widthOf(position);
    const QString pa = a.rightJustified(w, QLatin1Char('0'));
    const QString pb = b.rightJustified(w, QLatin1Char('0'));
    return pa.compare(pb);
}

} // namespace

// Gives exactly the groups asked for: 16.1 at tdTercerGrupo becomes 016.001.000. Groups past the
// level are left out, and one longer than its width is kept whole.
QString TQvVersionFormat::VersionFormat(const QString &Version, TDeep Level)
{
    refuseCentena(Level);
    const QStringList groups = delimitedGroups(Version);
    QStringList out;
    for (int i = 0; i <= static_cast<int>(Level); ++i) {
        const QString g = i < groups.size() ? groups.at(i) : QString();
        out << g.rightJustified(widthOf(i), QLatin1Char('0'));
    }
    return out.join(QLatin1Char('.'));
}

bool TQvVersionCompare::Equal(const QString &VersionA, const QString &VersionB, TDeep Level)
{
    if (Level == tdCentenaTercerGrupo) {
        QString a = TQvVersionFormat::VersionFormat(VersionA, tdTercerGrupo);
        QString b = TQvVersionFormat::VersionFormat(VersionB, tdTercerGrupo);
        // Padding gave the third group at least three digits, so dropping two leaves its hundreds:
        // 016.001.123 becomes 016.001.1. The call below uses tdTercerGrupo, so it does not come
        // back to this branch.
        a.chop(2);
        b.chop(2);
        return Equal(a, b, tdTercerGrupo);
    }
    const QStringList a = VersionA.split(QLatin1Char('.'));
    const QStringList b = VersionB.split(QLatin1Char('.'));
    for (int i = 0; i <= static_cast<int>(Level); ++i) {
        // A version that stops early has zeros in its missing groups.
        const QString na = normalNumber(i < a.size() ? a.at(i) : QStringLiteral("0"));
        const QString nb = normalNumber(i < b.size() ? b.at(i) : QStringLiteral("0"));
        if (na.isEmpty() || nb.isEmpty() || na != nb)
            return false;
    }
    return true;
}

// The first group that differs decides; groups below the level are not looked at.
int TQvVersionCompare::Compare(const QString &Version1, const QString &Version2, TDeep Level)
{
    refuseCentena(Level);
    const QStringList a = delimitedGroups(Version1);
    const QStringList b = delimitedGroups(Version2);
    for (int i = 0; i <= static_cast<int>(Level); ++i) {
        const int c = compareGroups(i < a.size() ? a.at(i) : QString(), i < b.size() ? b.at(i) : QString(), i);
        if (c != 0)
            return c < 0 ? -1 : 1;
    }
    return 0;
}

bool TQvVersionCompare::Greater(const QString &SupposedlyHigherVersion, const QString &MinorVersion, TDeep Level)
{
    return Compare(SupposedlyHigherVersion, MinorVersion, Level) > 0;
}

bool TQvVersionCompare::GreaterOrEqual(const QString &SupposedlyHigherVersion, const QString &MinorVersion,
                                       TDeep Level)
{
    // Refused here because Equal accepts this level and, when it finds a match, would return true
    // before Greater could refuse it.
    refuseCentena(Level);
    return Equal(SupposedlyHigherVersion, MinorVersion, Level) || Greater(SupposedlyHigherVersion, MinorVersion, Level);
}

QString TQvVersionFormat::CompleteWithZerosAtLevel(const QString &Version, const QList<TDeep> &Levels,
                                                   bool CompleteNullPositions)
{
    for (TDeep l : Levels)
        refuseCentena(l);
    qsizetype passes = Levels.size();
    // Without filling, at most as many levels are used as Version has groups, taken from the front
    // of Levels.
    if (!CompleteNullPositions)
        passes = std::min(passes, pointGroups(Version).size());
    // Indexed by level, and separate from widthOf: this form writes the second group with two
    // digits. The refusal above keeps the index within the four entries.
    static const int widths[] = {1, 2, 3, 3};
    QString current = Version;
    for (qsizetype pass = 0; pass < passes; ++pass) {
        QStringList groups = pointGroups(current);
        if (CompleteNullPositions) {
            if (groups.size() == 1)
                groups << QStringLiteral("00");
            if (groups.size() == 2)
                groups << QStringLiteral("000");
            if (groups.size() == 3)
                groups << QStringLiteral("000");
        }
        const int level = static_cast<int>(Levels.at(pass));
        if (level < groups.size())
            groups[level] = groups.at(level).rightJustified(widths[level], QLatin1Char('0'));
        current = groups.join(QLatin1Char('.'));
    }
    return current;
}

// 16.01.000 with 58 gives 16.01.000.0058. Only the last four digits are kept, so the number must
// lie between 0 and 9999.
QString TQvVersionFormat::CompleteWithZerosHotfixNumberFromSequencialNumber(const QString &VersionNumber,
                                                                            int SequencialNumber)
{
    return GetVersionAtLevel(VersionNumber, tdTercerGrupo) + QLatin1Char('.') +
           (QStringLiteral("0000") + QString::number(SequencialNumber)).right(4);
}

// Keeps the groups as written, without padding: 16.1.0.4058 at tdSegundoGrupo gives 16.1.
QString TQvVersionFormat::GetVersionAtLevel(const QString &Version, TDeep Level)
{
    refuseCentena(Level);
    const QStringList groups = pointGroups(Version);
    QString out;
    for (int i = 0; i <= static_cast<int>(Level) && i < groups.size(); ++i) {
        out += groups.at(i);
        if (i < static_cast<int>(Level))
            out += QLatin1Char('.');
    }
    return out;
}

// Gives that one group as written, or an empty text when the version stops before it.
QString TQvVersionFormat::GetLevelFromVersion(const QString &AVersion, TDeep Level)
{
    refuseCentena(Level);
    const QStringList groups = pointGroups(AVersion);
    return static_cast<int>(Level) < groups.size() ? groups.at(Level) : QString();
}

// Undoes the three-digit padding of the first two groups: 016.001.000.4058 becomes 16.01.000.4058.
// A first group that is not a number is kept as it is, and groups after the fourth are dropped.
QString TQvVersionFormat::FixVersionFromLongFormat(const QString &AVersion)
{
    const QStringList g = pointGroups(AVersion);
    if (g.isEmpty())
        return QString();
    QString first = normalNumber(g.at(0));
    if (first.isEmpty())
        first = g.at(0);
    QString out = first;
    if (g.size() > 1)
        out += QLatin1Char('.') + g.at(1).right(2);
    if (g.size() > 2)
        out += QLatin1Char('.') + g.at(2);
    if (g.size() > 3)
        out += QLatin1Char('.') + g.at(3);
    return out;
}

// Reads a version without points from its end: three digits for the third group, two for the
// second, the rest for the first, so 1601000 gives 16.01.000. It takes at least six characters to
// fill all three groups.
QString TQvVersionFormat::VersionFromTableVersionMirva(const QString &ATableVersion)
{
    const QString s = ATableVersion.trimmed();
    if (s.isEmpty())
        return QString();
    const qsizetype n = s.size();
    // The lower limit of zero matters because left() with a negative length returns the whole
    // text.
    return s.left(std::max<qsizetype>(0, n - 5)) + QLatin1Char('.') + s.mid(std::max<qsizetype>(0, n - 5), 2) +
           QLatin1Char('.') + s.right(3);
}

// Gives the part before the first dash: '16.01.000-0058' yields 16.01.000. Without a dash the text
// comes back whole and untrimmed.
QString TQvVersionFormat::VersionFromHotfix(const QString &HotFixNumberSecuence)
{
    const qsizetype dash = HotFixNumberSecuence.indexOf(QLatin1Char('-'));
    return dash < 0 ? HotFixNumberSecuence : HotFixNumberSecuence.left(dash).trimmed();
}

// Counterpart of VersionFromHotfix: the same text yields 0058. Only the first dash splits, so
// later ones stay in the result, and a text without one is returned whole here too.
QString TQvVersionFormat::VersionToHotfix(const QString &HotFixNumberSecuence)
{
    const qsizetype dash = HotFixNumberSecuence.indexOf(QLatin1Char('-'));
    return dash < 0 ? HotFixNumberSecuence : HotFixNumberSecuence.mid(dash + 1).trimmed();
}
