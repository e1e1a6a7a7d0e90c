/*
 * Judges the ink around a seat and says in words what is wrong, an empty string meaning that all
 * is well. CheckPlate() runs CheckInk() for the place of the name and, only if that passes,
 * measures the name's length and depth.
 */
#include "SeatPictures.h"

#include <optional>
#include <sstream>

std::string Describe(const QRect &r)
{
    std::ostringstream text;
    text << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    return text.str();
}

std::string CheckInk(const QImage &screen, QRect search, QRect expected, QRect pane, const PixelTest &ink, int nMin,
                     int nSlack)
{
    search &= pane;
    const int nInk = CountPixels(screen, search, ink);
    const std::optional<QRect> bounds = InkBounds(screen, search, ink);
    if (nInk < nMin || !bounds)
        return "only " + std::to_string(nInk) + " pixels of ink near " + Describe(expected);
    if (!expected.adjusted(-nSlack, -nSlack, nSlack, nSlack).contains(*bounds))
        return "ink at " + Describe(*bounds) + ", not within " + Describe(expected);
    // Leaves out the pane's outermost pixels: in a pane with x from 0 to 99, ink may reach from 1
    // to 98.
    if (!pane.adjusted(1, 1, -1, -1).contains(*bounds))
        return "ink at " + Describe(*bounds) + " reaches the pane's edge " + Describe(pane);
    return {};
}

std::string CheckPlate(const QImage &screen, const TableLayout &layout, int nSeat, const PixelTest &ink)
{
    const QRect text = layout.PlateText(nSeat);
    // Wider than the plate, so that a misplaced name is found and reported where it lies.
    const QRect search = layout.SeatPlate(nSeat).adjusted(-30, -30, 30, 30);
    std::string strWhy = CheckInk(screen, search, text, layout.TablePane(), ink, 20);
    const std::optional<QRect> bounds = InkBounds(screen, search & layout.TablePane(), ink);
    const bool bUpright = nSeat == 0 || nSeat == 2;
    if (strWhy.empty() && bounds) {
        // The names at seats 0 and 2 run downwards, so their length is the height of the ink.
        const int nAlong = bUpright ? bounds->height() : bounds->width();
        const int nAcross = bUpright ? bounds->width() : bounds->height();
        if (nAlong < TableLayout::kNameWidth - 8 || nAcross < 10)
            strWhy = "a name cut to " + Describe(*bounds);
    }
    return strWhy.empty() ? strWhy : "plate " + std::to_string(nSeat) + ": " + strWhy;
}

