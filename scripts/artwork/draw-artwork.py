#!/usr/bin/env python3
"""Draws the editor's two pieces of artwork from simple geometry and writes them into resources/:

- orvLogoSVG.svg: the maker's logo, "Orv" and a full stop, four filled paths in pure black
  inside one group that turns the drawing's y-up coordinates (tenths of a point) into the
  SVG's (the panels recolour the black to translucent white);
- Quellmark_svg.svg: the plug-in's name, "Quellmark", one white outline per letter.

The letters are monoline and geometric: straight stems, bars and slanted strokes with horizontal
ends, rings and ring sectors, all of one stroke weight. Each letter is the union of such parts,
which the nonzero fill rule gives as long as every part runs the same way round (holes run the
other way). Run it again only to change the drawings; the build uses the files it wrote.
"""

import math
import os
import sys

KAPPA_PER_RADIAN = 4.0 / 3.0  # cubic arc handles: 4/3 tan (angle / 4) of the radius


class Contour:
    """A closed outline: a start point and a list of segments ('L', p) or ('C', c1, c2, p)."""

    def __init__(self, start):
        self.start = start
        self.segments = []

    def line_to(self, p):
        self.segments.append(("L", p))

    def arc_to(self, centre, radius, a0, a1):
        """Arc from angle a0 to a1 (radians, counter-clockwise positive), from the current point,
        which must lie on the arc at a0, in cubic pieces of at most 90 degrees."""
        pieces = max(1, int(math.ceil(abs(a1 - a0) / (math.pi / 2) - 1e-9)))
        step = (a1 - a0) / pieces
        handle = KAPPA_PER_RADIAN * math.tan(step / 4) * radius
        cx, cy = centre
        for i in range(pieces):
            s = a0 + i * step
            e = s + step
            p0 = (cx + radius * math.cos(s), cy + radius * math.sin(s))
            p3 = (cx + radius * math.cos(e), cy + radius * math.sin(e))
            c1 = (p0[0] - handle * math.sin(s), p0[1] + handle * math.cos(s))
            c2 = (p3[0] + handle * math.sin(e), p3[1] - handle * math.cos(e))
            self.segments.append(("C", c1, c2, p3))

    def points(self):
        pts = [self.start]
        for seg in self.segments:
            if seg[0] == "L":
                pts.append(seg[1])
            else:
                p0 = pts[-1]
                c1, c2, p3 = seg[1], seg[2], seg[3]
                for k in range(1, 9):
                    t = k / 8
                    u = 1 - t
                    pts.append((u * u * u * p0[0] + 3 * u * u * t * c1[0] + 3 * u * t * t * c2[0] + t * t * t * p3[0],
                                u * u * u * p0[1] + 3 * u * u * t * c1[1] + 3 * u * t * t * c2[1] + t * t * t * p3[1]))
        return pts

    def signed_area(self):
        pts = self.points()
        return 0.5 * sum(a[0] * b[1] - b[0] * a[1] for a, b in zip(pts, pts[1:] + pts[:1]))

    def reversed(self):
        """The same outline run the other way round."""
        nodes = [self.start]
        for seg in self.segments:
            nodes.append(seg[-1])
        out = Contour(nodes[-1])
        for i in range(len(self.segments) - 1, -1, -1):
            seg = self.segments[i]
            if seg[0] == "L":
                out.line_to(nodes[i])
            else:
                out.segments.append(("C", seg[2], seg[1], nodes[i]))
        return out

    def transformed(self, f):
        out = Contour(f(self.start))
        for seg in self.segments:
            out.segments.append((seg[0],) + tuple(f(p) for p in seg[1:]))
        return out


def oriented(contour, counter_clockwise=True):
    return contour if (contour.signed_area() > 0) == counter_clockwise else contour.reversed()


# Parts, in y-up coordinates. Filled parts run counter-clockwise, holes clockwise.

def rect(x0, y0, x1, y1):
    c = Contour((x0, y0))
    for p in ((x1, y0), (x1, y1), (x0, y1)):
        c.line_to(p)
    return [oriented(c)]


def polygon(points):
    c = Contour(points[0])
    for p in points[1:]:
        c.line_to(p)
    return [oriented(c)]


def slant(bottom, top, weight):
    """A straight stroke of the given weight from a bottom centre to a top centre, cut
    horizontally at both ends."""
    dx, dy = top[0] - bottom[0], top[1] - bottom[1]
    half = weight / 2 * math.hypot(dx, dy) / abs(dy)
    return polygon([(bottom[0] - half, bottom[1]), (bottom[0] + half, bottom[1]),
                    (top[0] + half, top[1]), (top[0] - half, top[1])])


def stroke(start, end, weight):
    """A straight stroke of the given weight between two centres, cut square to its length."""
    dx, dy = end[0] - start[0], end[1] - start[1]
    length = math.hypot(dx, dy)
    nx, ny = -dy / length * weight / 2, dx / length * weight / 2
    return polygon([(start[0] + nx, start[1] + ny), (start[0] - nx, start[1] - ny),
                    (end[0] - nx, end[1] - ny), (end[0] + nx, end[1] + ny)])


def arm(foot, top, weight, stem_x):
    """A slanted stroke rising from a stem: cut horizontally at its top and vertically at
    stem_x, inside the stem, so that it leaves the stem without a step."""
    slope = (top[1] - foot[1]) / (top[0] - foot[0])
    half = weight / 2 * math.hypot(top[0] - foot[0], top[1] - foot[1]) / abs(top[1] - foot[1])
    left, right = top[0] - half, top[0] + half
    return polygon([(stem_x, top[1] - slope * (right - stem_x)), (right, top[1]),
                    (left, top[1]), (stem_x, top[1] - slope * (left - stem_x))])


def circle(centre, radius):
    c = Contour((centre[0] + radius, centre[1]))
    c.arc_to(centre, radius, 0.0, 2 * math.pi)
    return c


def ring(centre, outer, inner):
    return [oriented(circle(centre, outer)), oriented(circle(centre, inner), False)]


def disc(centre, radius):
    return [oriented(circle(centre, radius))]


def sector(centre, outer, inner, a0, a1):
    """The part of a ring from angle a0 to a1 (degrees, counter-clockwise positive)."""
    r0, r1 = math.radians(a0), math.radians(a1)
    cx, cy = centre
    c = Contour((cx + outer * math.cos(r0), cy + outer * math.sin(r0)))
    c.arc_to(centre, outer, r0, r1)
    c.line_to((cx + inner * math.cos(r1), cy + inner * math.sin(r1)))
    c.arc_to(centre, inner, r1, r0)
    return [oriented(c)]


def path_data(contours, fmt):
    out = []
    for c in contours:
        out.append("M" + fmt(c.start))
        for seg in c.segments:
            if seg[0] == "L":
                out.append("L" + fmt(seg[1]))
            else:
                out.append("C" + " ".join(fmt(p) for p in seg[1:]))
        out.append("Z")
    return "".join(out)


def bounds(contours):
    pts = [p for c in contours for p in c.points()]
    xs, ys = [p[0] for p in pts], [p[1] for p in pts]
    return min(xs), min(ys), max(xs), max(ys)


# ---------------------------------------------------------------------------------------------
# The logo: "Orv." in tenths of a point, y up, baseline 160, on a 4930 x 1620 field.

def logo_letters():
    weight = 220
    base, xheight = 160, 1160
    letters = []

    # O: a full-height ring.
    letters.append(ring((650, 810), 650, 650 - weight))

    # r: a stem and a shoulder that leaves it at the x-height.
    stem_x = 1500
    shoulder = 440
    r = rect(stem_x, base, stem_x + weight, xheight)
    r += sector((stem_x + shoulder, xheight - shoulder), shoulder, shoulder - weight, 180, 45)
    letters.append(r)

    # v: two strokes meeting on the baseline.
    left, right = 2380, 3420
    mid = (left + right) / 2
    v = slant((mid, base), (left + 130, xheight), 240)
    v += slant((mid, base), (right - 130, xheight), 240)
    letters.append(v)

    # The full stop.
    letters.append(disc((3700, base + 140), 140))
    return letters


def write_logo(path):
    letters = logo_letters()
    x0, _, x1, _ = bounds([c for letter in letters for c in letter])
    shift = round((4930 - (x1 - x0)) / 2 - x0)

    def fmt(p):
        return "%d %d" % (round(p[0] + shift), round(p[1]))

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="493pt" height="162pt" viewBox="0 0 493 162">',
             '<g transform="translate(0,162) scale(0.1,-0.1)" fill="#000000" stroke="none">']
    lines += ['<path d="%s"/>' % path_data(letter, fmt) for letter in letters]
    lines += ["</g>", "</svg>", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


# ---------------------------------------------------------------------------------------------
# The name: "Quellmark" in units of one stroke weight, y up, baseline 0, x-height 5, cap and
# ascender 7.

def name_letters():
    w = 1.0
    x_height, cap = 5.0, 7.0
    glyphs = []

    def add(parts, advance):
        glyphs.append((parts, advance))

    # Q: a cap-height ring with a tail across its lower right, along the radius.
    q = ring((3.5, 3.5), 3.5, 3.5 - w)
    tail = math.radians(-45)
    q += stroke((3.5 + 2.6 * math.cos(tail), 3.5 + 2.6 * math.sin(tail)),
                (3.5 + 4.9 * math.cos(tail), 3.5 + 4.9 * math.sin(tail)), w)
    add(q, 7.0)

    # u: a bowl with a stem on its right.
    u = rect(0, 2.2, w, x_height)
    u += sector((2.2, 2.2), 2.2, 2.2 - w, 180, 360)
    u += rect(4.4 - w, 0, 4.4, x_height)
    add(u, 4.4)

    # e: a ring open at its lower right, with a bar across the middle.
    bar_end = math.degrees(math.asin(-(w / 2) / 2.5))   # where the ring's outside meets the bar's foot
    e = sector((2.5, 2.5), 2.5, 2.5 - w, bar_end, 315)
    e += rect(0.5, 2.5 - w / 2, 2.5 + math.sqrt(2.5 ** 2 - (w / 2) ** 2), 2.5 + w / 2)
    add(e, 5.0)

    # l, l: plain stems to the ascender.
    add(rect(0, 0, w, cap), w)
    add(rect(0, 0, w, cap), w)

    # m: a stem and two arches, each with its own stem.
    arch = 2.1
    m = rect(0, 0, w, x_height)
    m += sector((arch, x_height - arch), arch, arch - w, 0, 180)
    m += rect(2 * arch - w, 0, 2 * arch, x_height - arch)
    m += sector((3 * arch - w, x_height - arch), arch, arch - w, 0, 180)
    m += rect(4 * arch - 2 * w, 0, 4 * arch - w, x_height - arch)
    add(m, 4 * arch - w)

    # a: a ring with a stem on its right.
    a = ring((2.5, 2.5), 2.5, 2.5 - w)
    a += rect(5.0 - w, 0, 5.0, x_height)
    add(a, 5.0)

    # r: a stem and a shoulder.
    r = rect(0, 0, w, x_height)
    r += sector((2.5, x_height - 2.5), 2.5, 2.5 - w, 180, 55)
    add(r, 2.5 + 2.5 * math.cos(math.radians(55)))

    # k: a stem to the ascender, an arm up to the x-height and a leg down to the baseline.
    k = rect(0, 0, w, cap)
    k += arm((1.0, 2.2), (4.0, x_height), w, 0.5)
    k += slant((4.4, 0), (2.2, 2.2 + (2.2 - 1.0) * (x_height - 2.2) / 3.0), w)
    add(k, 4.4 + 0.7)

    gap = 1.05
    contours = []
    x = 0.0
    for parts, advance in glyphs:
        contours.append([c.transformed(lambda p, dx=x: (p[0] + dx, p[1])) for c in parts])
        x += advance + gap
    return contours


def write_name(path):
    letters = name_letters()
    x0, y0, x1, y1 = bounds([c for letter in letters for c in letter])

    # Fitted into the 300 x 75 view box with a margin, centred.
    view_w, view_h = 300.0, 74.999997
    scale = min((view_w - 16) / (x1 - x0), (view_h - 16) / (y1 - y0))
    off_x = (view_w - (x1 - x0) * scale) / 2 - x0 * scale
    off_y = (view_h - (y1 - y0) * scale) / 2 + y1 * scale

    def fmt(p):
        return "%.2f %.2f" % (p[0] * scale + off_x, off_y - p[1] * scale)

    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<svg xmlns="http://www.w3.org/2000/svg" version="1.1" width="400" height="100" viewBox="0 0 300 74.999997">',
             '<g fill="#ffffff" stroke="none">']
    lines += ['<path d="%s"/>' % path_data(letter, fmt) for letter in letters]
    lines += ["</g>", "</svg>", ""]
    with open(path, "w") as f:
        f.write("\n".join(lines))


if __name__ == "__main__":
    resources = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "resources")
    write_logo(os.path.join(resources, "orvLogoSVG.svg"))
    write_name(os.path.join(resources, "Quellmark_svg.svg"))
