#include "geometry/segment_bsp_tree.h"

#include <cmath>

namespace segment_bsp_tree {

// Nodes shorter than this (squared) have no reliable line to split by.
constexpr double kMinLengthSquared = 0.001;

// A segment or piece waiting to be placed: on side `side` of node `parent`
// (1 front, 0 back), or, with side -1, below `parent` from its own test on.
struct Piece {
    int parent;
    int side;
    Vector2 start;
    Vector2 end;
};

// A search step: either visit `node`, or (isFar) visit the far child of
// `node` if its line at distance `lineDistance` can still beat the best.
struct Visit {
    int node;
    bool isFar;
    double lineDistance;
};

bool finite(const Vector2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// Distance from q to the node's segment (to an end when q projects beyond it).
double segmentDistance(const Line2& line, const Vector2& q, double signedDist) {
    const double t = line.projectParam(q);
    if (t < 0.0) return (q - line.p).length();
    if (t > 1.0) return (q - (line.p + line.d)).length();
    return std::fabs(signedDist);
}

}  // namespace segment_bsp_tree

void SegmentBspTree::insert(int tag, const Vector2& start, const Vector2& end) {
    if (!segment_bsp_tree::finite(start) || !segment_bsp_tree::finite(end)) return;
    if (nodes_.isEmpty()) {
        addNode(SegmentBspNode(tag, start, end));
        return;
    }
    insertBelow(0, tag, start, end);
}

void SegmentBspTree::insertBelow(int node, int tag, const Vector2& start, const Vector2& end) {
    using segment_bsp_tree::Piece;
    if (node < 0 || node >= nodes_.count()) return;
    if (!segment_bsp_tree::finite(start) || !segment_bsp_tree::finite(end)) return;

    // Pending pieces, last in first out, so a front piece and everything split
    // off it are placed before its back piece.
    DynArray<Piece> pending;
    pending.append(Piece{node, -1, start, end});
    while (!pending.isEmpty()) {
        const Piece piece = pending[pending.count() - 1];
        pending.setCount(pending.count() - 1);
        int n = piece.parent;
        int side = piece.side;
        while (true) {
            if (side >= 0) {
                const int child = side == 1 ? nodes_[n].front : nodes_[n].back;
                if (child < 0) {
                    const int added = addNode(SegmentBspNode(tag, piece.start, piece.end));
                    if (side == 1) {
                        nodes_[n].front = added;
                    } else {
                        nodes_[n].back = added;
                    }
                    break;
                }
                n = child;
            }
            const Line2& line = nodes_[n].line;
            if (line.lengthSquared() < segment_bsp_tree::kMinLengthSquared) break;
            const double a = line.signedDistance(piece.start);
            const double b = line.signedDistance(piece.end);
            if (a == b) {
                side = a > 0.0 ? 1 : 0;
            } else if (a > 0.0 && b > 0.0) {
                side = 1;
            } else if (a <= 0.0 && b <= 0.0) {
                side = 0;
            } else {
                // Crossing: split and let each piece go its own way, the front
                // one first. The pieces carry their side, since M's own signed
                // distance need not come out exactly zero.
                const Vector2 m = piece.start + (piece.end - piece.start) * (a / (a - b));
                if (a > 0.0) {
                    pending.append(Piece{n, 0, m, piece.end});
                    pending.append(Piece{n, 1, piece.start, m});
                } else {
                    pending.append(Piece{n, 0, piece.start, m});
                    pending.append(Piece{n, 1, m, piece.end});
                }
                break;
            }
        }
    }
}

bool SegmentBspTree::nearest(const Vector2& point, double maxDistance, int& tag) const {
    if (nodes_.isEmpty()) return false;
    return nearestBelow(maxDistance, 0, point, tag) != 0;
}

int SegmentBspTree::nearestBelow(double best, int node, const Vector2& point, int& tag) const {
    using segment_bsp_tree::Visit;
    if (node < 0 || node >= nodes_.count()) return 0;
    int found = 0;
    // Explicit stack in the order a recursive search would take: a node's far
    // side is decided only after its near side has been searched.
    DynArray<Visit> stack;
    stack.append(Visit{node, false, 0.0});
    while (!stack.isEmpty()) {
        const Visit visit = stack[stack.count() - 1];
        stack.setCount(stack.count() - 1);
        const SegmentBspNode& current = nodes_[visit.node];
        if (visit.isFar) {
            // Positive signed distance searched front first, so the far side is the back.
            const int far = visit.lineDistance > 0.0 ? current.back : current.front;
            if (far >= 0 && std::fabs(visit.lineDistance) < best)
                stack.append(Visit{far, false, 0.0});
            continue;
        }
        const double s = current.line.signedDistance(point);
        if (std::fabs(s) < best) {
            const double dist = segment_bsp_tree::segmentDistance(current.line, point, s);
            if (dist < best) {
                best = dist;
                tag = current.tag;
                found = 1;
            }
        }
        const int near = s > 0.0 ? current.front : current.back;
        stack.append(Visit{visit.node, true, s});
        if (near >= 0) stack.append(Visit{near, false, 0.0});
    }
    return found;
}

int SegmentBspTree::addNode(const SegmentBspNode& node) {
    return nodes_.append(node);
}
