/*
 * Builds the path an element travels as a Bezier curve from (0, 0) to (1, 0) and samples it as a
 * point in space with its directions. prepare() rebuilds the curve from the settings: bow, center
 * shift, overshoot and pinch run in that order, and each reworks the two inner points the previous
 * step left. pointAt() reads the finished curve and adds twist and bow direction without changing
 * it. Where a setting is spread over several elements, styleValue() picks the element's share,
 * using for the random style an order that prepare() shuffled from a stored seed.
 */
#include "anim/anim_path.h"

#include <algorithm>
#include <cfloat>
#include <cinttypes>
#include <cmath>
#include <cstring>
#include <utility>

#include "core/command_io.h"
#include "core/matrix4.h"
#include "core/random_uniform.h"
#include "platform/clock.h"

namespace anim_path_detail {

// Entry i names style i + 1, so the order here must follow the style constants. The names are also
// what saved files hold, so changing one makes older files read it as "same".
constexpr const char* kStyleNames[] = {"same",      "even",        "reverse",
                                       "two_point", "three_point", "random"};

// The angle whose sine is 0.25: a bow amount of 0 then leaves the inner points on the line.
constexpr double kFlatBowDegrees = 14.47751218403955;

// While this is null, seeds come from the platform clock; setSeedClock() replaces it for the whole
// process.
AnimPath::SeedClock seedClock = nullptr;

// A setting as the single-precision value it holds; values beyond the float range saturate.
double toSingle(double value) {
    if (std::isnan(value)) return value;
    return static_cast<float>(std::clamp(value, -double{FLT_MAX}, double{FLT_MAX}));
}

AnimPath* self(CommandEnabler* object) {
    return static_cast<AnimPath*>(object);
}

// A number read as a double and kept in single precision; a number beyond the float range fails
// and leaves the field as it was.
int readSingle(CommandIO* io, double* field) {
    double value = 0.0;
    if (io->readDouble(&value) != 0) return -1;
    // The range is tested before the cast, since converting a double beyond the float range is
    // undefined. Infinity is refused here too.
    if (std::fabs(value) > FLT_MAX) return -1;
    *field = static_cast<float>(value);
    return 0;
}

int readStyle(CommandIO* io, int32_t* field) {
    // A name that is not a known style still succeeds and stores "same".
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    *field = AnimPath::styleFromName(name);
    return 0;
}

int readSeed(CommandIO* io, int32_t* field) {
    int value = 0;
    if (io->readOnOff(&value) != 0) return -1;
    *field = value;
    return 0;
}

// Stamps out one handler per number field, because a handler receives just the stream and the
// object and so must have its field built in.
#define FF_PATH_NUMBER(fn, field)               \
    int fn(CommandIO* io, CommandEnabler* o) {  \
        return readSingle(io, &self(o)->field); \
    }
FF_PATH_NUMBER(readBowAmount, bowAmount)
FF_PATH_NUMBER(readBowAmount2, bowAmount2)
FF_PATH_NUMBER(readBowCenter, bowCenter)
FF_PATH_NUMBER(readBowDirection, bowDirection)
FF_PATH_NUMBER(readBowDirection2, bowDirection2)
FF_PATH_NUMBER(readStartOvershoot, startOvershoot)
FF_PATH_NUMBER(readEndOvershoot, endOvershoot)
FF_PATH_NUMBER(readStartPinch, startPinch)
FF_PATH_NUMBER(readEndPinch, endPinch)
FF_PATH_NUMBER(readTwist, twist)
#undef FF_PATH_NUMBER

int readBowAmountStyle(CommandIO* io, CommandEnabler* o) {
    return readStyle(io, &self(o)->bowAmountStyle);
}
int readBowDirectionStyle(CommandIO* io, CommandEnabler* o) {
    return readStyle(io, &self(o)->bowDirectionStyle);
}
int readBowAmountStyleSeed(CommandIO* io, CommandEnabler* o) {
    return readSeed(io, &self(o)->bowAmountStyleSeed);
}
int readBowDirectionStyleSeed(CommandIO* io, CommandEnabler* o) {
    return readSeed(io, &self(o)->bowDirectionStyleSeed);
}

// Ends the block and builds the curve of a lone element, so that a path read from a file can be
// drawn before its transition recomputes.
int readEnd(CommandIO* io, CommandEnabler* o) {
    char name[CommandIO::kTokenMax];
    if (io->readToken(name, sizeof name) != 0) return -1;
    if (std::strcmp(name, "AnimPath") != 0) return -1;
    io->popObject();
    AnimPath* path = self(o);
    path->resetCurve();
    // An index and count of 0 make styleValue() return the first amount, whatever the style. The
    // steps follow the order used in prepare(), but no seed is drawn and no order is shuffled
    // here.
    path->applyBow(path->bowAmount, path->bowAmount2, 0, 0, false);
    path->shiftCenter(path->bowCenter);
    path->applyOvershoot(path->startOvershoot, path->endOvershoot);
    path->applyPinch(path->startPinch, path->endPinch);
    return 0;
}

// A point of the xy plane turned about z by the angle (degrees), as a row vector.
Vector2 turnAboutZ(const Vector2& p, double degrees) {
    const Matrix4 m =
        Matrix4::rotationFromVector({0.0, 0.0, 1.0}, degrees * AnimPath::kDegreesToRadians);
    const Vector3 r = Matrix4::transformPoint(m, {p.x, p.y, 0.0});
    return {r.x, r.y};
}

// The turn about x by the angle (degrees); points are turned as column vectors.
Matrix4 turnAboutXMatrix(double degrees) {
    return Matrix4::rotationFromVector({1.0, 0.0, 0.0}, degrees * AnimPath::kDegreesToRadians);
}

// A fresh seed from the clock. The tick count is a 32-bit millisecond counter: it is kept as the
// same 32-bit pattern (so a seed past 2^31 is stored, and written, as a negative number). A tick
// of 0 would read as "no seed drawn", so it becomes 1.
int32_t drawSeed() {
    const int64_t ticks = seedClock ? seedClock() : plat::steadyMillis();
    // Going through uint32_t keeps the low 32 bits: a tick of 3000000000 becomes -1294967296.
    const auto seed = static_cast<int32_t>(static_cast<uint32_t>(ticks));
    return seed != 0 ? seed : 1;
}

// Starts from 0, 1, 2 and so on and only swaps entries, so the result holds each index exactly
// once. The same seed and count give the same order, which is why storing the seed is enough to
// restore it.
void shuffleOrder(DynArray<int32_t>& order, int32_t seed, int count) {
    // A private generator draws the same numbers as the shared one started from this seed, and
    // leaves the shared one alone, so orders do not depend on draws made elsewhere.
    RandomSequence generator;
    // seed + 1 in 64 bits: the largest seed wraps instead of overflowing.
    generator.next(static_cast<int32_t>(int64_t{seed} + 1));
    order.setCount(count);
    for (int i = 0; i < count; ++i)
        order[i] = i;
    for (int i = 1; i < count; ++i) {
        // The draw is expected to be at least 0 and below 1, so j runs from 0 to i and i - j stays
        // inside the array. With three entries, draws of 0.7 and 0.4 give j = 1 twice: 0 1 2
        // becomes 1 0 2 and then 1 2 0.
        const int j = static_cast<int>(generator.next(0) * static_cast<float>(i + 1));
        if (j != 0) std::swap(order[i], order[i - j]);
    }
}

// Keeps an existing order while its length fits and no new seed is asked for, so elements do not
// jump between calls. If only the count changed, the old seed is used to shuffle again. Styles
// other than random leave seed and order alone.
void prepareOrder(bool newSeed, int32_t style, int32_t& seed, DynArray<int32_t>& order, int count) {
    if (!newSeed && order.count() == count && count != 0) return;
    if (style != AnimPath::kStyleRandom) return;
    // A count of -1 forgets the seed. prepare() takes 0 as "none drawn", so its next call for a
    // random style draws a fresh one.
    if (count == -1) {
        seed = 0;
        return;
    }
    if (newSeed) seed = drawSeed();
    shuffleOrder(order, seed, std::max(count, 0));
}

}  // namespace anim_path_detail

namespace apd = anim_path_detail;

AnimPath::AnimPath() {
    reset();
}

// Delegating to the default constructor sets up defaults and keywords before the other's values
// replace them.
AnimPath::AnimPath(const AnimPath& other) : AnimPath() {
    assign(other);
}

AnimPath& AnimPath::operator=(const AnimPath& other) {
    return assign(other);
}

// The shuffled orders and the curve are not touched. With the seeds back at 0, the next prepare()
// for a random style draws and shuffles again.
void AnimPath::reset() {
    bowAmount = 0.0;
    bowAmount2 = 100.0;
    bowAmountStyle = kStyleSame;
    bowAmountStyleSeed = 0;
    bowCenter = 0.0;
    bowDirection = 0.0;
    bowDirection2 = 360.0;
    bowDirectionStyle = kStyleSame;
    bowDirectionStyleSeed = 0;
    startOvershoot = 0.0;
    endOvershoot = 0.0;
    startPinch = 0.0;
    endPinch = 0.0;
    twist = 0.0;
    // Every record shares one keyword table; registering the same handlers again changes
    // nothing, so it is filled once (and per-element copies skip the work).
    static const bool registered = [this] {
        registerCommands();
        return true;
    }();
    (void)registered;
}

AnimPath& AnimPath::assign(const AnimPath& other) {
    if (this == &other) return *this;
    bowAmount = other.bowAmount;
    bowAmount2 = other.bowAmount2;
    bowAmountStyle = other.bowAmountStyle;
    bowAmountStyleSeed = other.bowAmountStyleSeed;
    bowCenter = other.bowCenter;
    bowDirection = other.bowDirection;
    bowDirection2 = other.bowDirection2;
    bowDirectionStyle = other.bowDirectionStyle;
    bowDirectionStyleSeed = other.bowDirectionStyleSeed;
    startOvershoot = other.startOvershoot;
    endOvershoot = other.endOvershoot;
    startPinch = other.startPinch;
    endPinch = other.endPinch;
    twist = other.twist;
    // Orders travel with their seeds, so a copy spreads its elements exactly as the source does,
    // without a new shuffle.
    bowAmountOrder = other.bowAmountOrder;
    bowDirectionOrder = other.bowDirectionOrder;
    // The curve comes along as well, so a copy can be evaluated before it is prepared.
    pathCurve.assign(other.pathCurve);
    // The number fields can be written directly as doubles, so the copies are brought back to
    // single precision here.
    roundSettings();
    return *this;
}

void AnimPath::roundSettings() {
    // A new number setting has to join this list, or copies of it keep double precision.
    for (double* v : {&bowAmount, &bowAmount2, &bowCenter, &bowDirection, &bowDirection2,
                      &startOvershoot, &endOvershoot, &startPinch, &endPinch, &twist}) {
        *v = apd::toSingle(*v);
    }
}

// Seeds, orders and the curve stay as they are, so new values show in pointAt() only after the
// next prepare(), apart from twist and bow direction, which are read at evaluation.
void AnimPath::setValues(float amount, float amount2, int32_t amountStyle, float center,
                         float direction, float direction2, int32_t directionStyle,
                         float overshootStart, float overshootEnd, float pinchStart, float pinchEnd,
                         float twistAngle) {
    bowAmount = amount;
    bowAmount2 = amount2;
    bowAmountStyle = amountStyle;
    bowCenter = center;
    bowDirection = direction;
    bowDirection2 = direction2;
    bowDirectionStyle = directionStyle;
    startOvershoot = overshootStart;
    endOvershoot = overshootEnd;
    startPinch = pinchStart;
    endPinch = pinchEnd;
    twist = twistAngle;
}

// The output pointers are written without a test, so none may be null.
void AnimPath::getValues(float* amount, float* amount2, int32_t* amountStyle, float* center,
                         float* direction, float* direction2, int32_t* directionStyle,
                         float* overshootStart, float* overshootEnd, float* pinchStart,
                         float* pinchEnd, float* twistAngle) const {
    *amount = static_cast<float>(apd::toSingle(bowAmount));
    *amount2 = static_cast<float>(apd::toSingle(bowAmount2));
    *amountStyle = bowAmountStyle;
    *center = static_cast<float>(apd::toSingle(bowCenter));
    *direction = static_cast<float>(apd::toSingle(bowDirection));
    *direction2 = static_cast<float>(apd::toSingle(bowDirection2));
    *directionStyle = bowDirectionStyle;
    *overshootStart = static_cast<float>(apd::toSingle(startOvershoot));
    *overshootEnd = static_cast<float>(apd::toSingle(endOvershoot));
    *pinchStart = static_cast<float>(apd::toSingle(startPinch));
    *pinchEnd = static_cast<float>(apd::toSingle(endPinch));
    *twistAngle = static_cast<float>(apd::toSingle(twist));
}

// --- building the curve ---

void AnimPath::prepare(int index, int count, bool flatBow) {
    // Starting from the straight line makes repeated calls give the same curve; otherwise the
    // steps would pile up on the previous result.
    resetCurve();
    // A stored seed of 0 means none has been drawn yet. Once a random style has one, later calls
    // keep it, and a seed read from a file reproduces the saved order.
    prepareOrders(bowAmountStyleSeed == 0, bowDirectionStyleSeed == 0, count);
    applyBow(bowAmount, bowAmount2, index, count, flatBow);
    shiftCenter(bowCenter);
    applyOvershoot(startOvershoot, endOvershoot);
    applyPinch(startPinch, endPinch);
}

// The four points lie on the x axis, which is a straight path. The shaping steps do nothing on a
// curve with fewer points, so this has to run first.
void AnimPath::resetCurve() {
    pathCurve.clearPoints();
    pathCurve.type = Curve2::Bezier;
    pathCurve.appendPoint({0.0, 0.0});
    pathCurve.appendPoint({0.25, 0.0});
    pathCurve.appendPoint({0.75, 0.0});
    pathCurve.appendPoint({1.0, 0.0});
}

void AnimPath::prepareOrders(bool newAmountSeed, bool newDirectionSeed, int count) {
    apd::prepareOrder(newAmountSeed, bowAmountStyle, bowAmountStyleSeed, bowAmountOrder, count);
    apd::prepareOrder(newDirectionSeed, bowDirectionStyle, bowDirectionStyleSeed, bowDirectionOrder,
                      count);
}

void AnimPath::applyBow(double a, double b, int index, int count, bool flatBow) {
    if (pathCurve.pointCount() < 4) return;
    const double amount = styleValue(bowAmountStyle, index, count, a, b, bowAmountOrder);
    // The bow turns the unit vector up from the angle whose sine is -0.25; past x 0.75 the inner
    // point can no longer move inward and rises instead.
    const Vector2 turned = apd::turnAboutZ({1.0, 0.0}, amount * 0.9 - apd::kFlatBowDegrees);
    Vector2 inner;
    // Both branches give (0, turned.y + 0.25) at x = 0.75, so the inner point does not jump as the
    // amount passes that angle.
    if (turned.x >= 0.75) {
        inner = {turned.x - 0.75, turned.y + 0.25};
    } else {
        inner = {0.0, turned.y + 0.25 + (0.75 - turned.x)};
    }
    // A flat bow uses the amount directly as the height over both ends, without the turn: 50 puts
    // the inner points at (0, 50) and (1, 50).
    if (flatBow) {
        pathCurve.setPoint(1, {0.0, amount});
        pathCurve.setPoint(2, {1.0, amount});
    } else {
        pathCurve.setPoint(1, inner);
        // The second inner point mirrors the first about x = 0.5, so the bow starts out symmetric.
        pathCurve.setPoint(2, {1.0 - inner.x, inner.y});
    }
}

void AnimPath::shiftCenter(double percent) {
    if (pathCurve.pointCount() < 4) return;
    CurvePoint2* p1 = pathCurve.point(1);
    CurvePoint2* p2 = pathCurve.point(2);
    // The room is what one inner point has left in the direction of the shift, so 100 brings the
    // first to x = 1 and -100 the second to x = 0.
    const double room = apd::toSingle(percent >= 0.0 ? 1.0 - p1->x : p2->x);
    // The shift is worked out before either point is set, because p1 and p2 refer to points of the
    // curve itself. For an unbowed path, 50 gives 0.5 * 0.782 = 0.391: the first point moves from
    // 0.218 to 0.609, while the second would reach 1.173 and is held at 1.
    const double shift = apd::toSingle(apd::toSingle(percent) * 0.01 * room);
    pathCurve.setPoint(1, {std::clamp(p1->x + shift, 0.0, 1.0), p1->y});
    pathCurve.setPoint(2, {std::clamp(p2->x + shift, 0.0, 1.0), p2->y});
}

void AnimPath::applyOvershoot(double startDegrees, double endDegrees) {
    if (pathCurve.pointCount() < 4) return;
    const Vector2 p1 = pathCurve.point(1)->position();
    const Vector2 p2 = pathCurve.point(2)->position();
    pathCurve.setPoint(1, apd::turnAboutZ(p1, startDegrees));
    // The second point turns about the end (1, 0), so it is first expressed relative to that end.
    // The opposite sign makes equal settings mirror each other: 90 degrees at both ends of an
    // unbowed path gives (0, 0.218) and (1, 0.218).
    const Vector2 fromEnd = apd::turnAboutZ({p2.x - 1.0, p2.y}, -endDegrees);
    pathCurve.setPoint(2, {fromEnd.x + 1.0, fromEnd.y});
}

// A pinch lowers an inner point toward the base line by a share of its present height, so it must
// follow the steps that set that height. A height of 1.2 pinched by 25 loses 0.3 and becomes 0.9;
// 100 brings it to 0.
void AnimPath::applyPinch(double startPercent, double endPercent) {
    if (pathCurve.pointCount() < 4) return;
    const Vector2 p1 = pathCurve.point(1)->position();
    const Vector2 p2 = pathCurve.point(2)->position();
    // The cut is formed in single precision.
    const double cut1 = apd::toSingle(apd::toSingle(startPercent) * 0.01 * p1.y);
    const double cut2 = apd::toSingle(apd::toSingle(endPercent) * 0.01 * p2.y);
    pathCurve.setPoint(1, {p1.x, p1.y - cut1});
    pathCurve.setPoint(2, {p2.x, p2.y - cut2});
}

// --- evaluation ---

Vector3 AnimPath::pointAt(double t, int index, int count, Vector3* sideOut, Vector3* forwardOut,
                          bool keepFlat, double sideScale, bool reverse, double heightScale) const {
    Vector2 point;
    Vector2 normal;
    // With fewer than two points there is nothing to evaluate, and point and normal keep their
    // default values.
    if (pathCurve.pointCount() >= 2) point = pathCurve.evaluate(t, &normal);
    Vector3 r{point.x, point.y * heightScale, 0.0};
    // The side scale stretches the normal along x alone, and normalizing restores its length. The
    // height scale affects the point but not the directions.
    if (sideScale != 1.0) normal = Vector2{normal.x * sideScale, normal.y}.normalized();

    // The twist reached at t, formed in single precision.
    const double twistDegrees = apd::toSingle(apd::toSingle(twist) * apd::toSingle(t));
    const Matrix4 twistTurn = apd::turnAboutXMatrix(twistDegrees);
    // This turn and the one for the bow direction are about the x axis, so points on that axis
    // stay put and the path keeps its ends.
    r = Matrix4::transformColumn(r, twistTurn);

    // The returned directions bank with the unreversed bow direction.
    const double bank =
        styleValue(bowDirectionStyle, index, count, bowDirection, bowDirection2, bowDirectionOrder);
    const Matrix4 bankTurn = apd::turnAboutXMatrix(bank);
    if (reverse) {
        // Negating both limits negates the value for each style, so a reversed path leans to the
        // opposite side by the same angle.
        const double g = styleValue(bowDirectionStyle, index, count, -bowDirection, -bowDirection2,
                                    bowDirectionOrder);
        r = Matrix4::transformColumn(r, apd::turnAboutXMatrix(g));
    } else {
        r = Matrix4::transformColumn(r, bankTurn);
    }

    auto banked = [&](const Vector3& v) {
        // With keepFlat the directions stay in the xy plane of the curve. Otherwise they take the
        // twist first and the bank second, the order used for the point.
        return keepFlat
                   ? v
                   : Matrix4::transformColumn(Matrix4::transformColumn(v, twistTurn), bankTurn);
    };
    if (sideOut) *sideOut = banked({normal.x, normal.y, 0.0});
    // The forward direction is the normal turned by a quarter: a normal of (0, 1) gives (1, 0).
    if (forwardOut) *forwardOut = banked({normal.y, -normal.x, 0.0});
    return r;
}

double AnimPath::styleValue(int32_t style, int index, int count, double a, double b,
                            const DynArray<int32_t>& order) {
    // A single element takes the first value. This also keeps span from being 0, which the styles
    // below divide by.
    if (count < 2 || index < 0) return a;
    const double span = static_cast<double>(count - 1);
    switch (style) {
        // From 0 to 100 over five elements, element 1 receives 25 here and 75 in the reverse
        // style.
        case kStyleEven:
            return a + (b - a) * index / span;
        case kStyleReverse:
            return a + (b - a) * (count - index - 1) / span;
        case kStyleTwoPoint:
            return index % 2 == 0 ? a : b;
        case kStyleThreePoint:
            // The pattern repeats every three elements: the first value, the middle, the second
            // value.
            switch (index % 3) {
                case 0:
                    return a;
                case 1:
                    return a + (b - a) * 0.5;
                default:
                    return b;
            }
        case kStyleRandom:
            // An order not (yet) made for this many elements spreads nothing.
            if (index >= order.count()) return a;
            // The order supplies a rank in place of the index, so the values are those of the even
            // style handed out in shuffled order: with five elements, rank 3 between 0 and 100
            // gives 75.
            return a + (b - a) * order[index] / span;
        default:
            return a;
    }
}

const char* AnimPath::styleName(int32_t style) {
    // A style outside the known range is named "same", which keeps the array access in bounds and
    // agrees with how styleValue() treats it.
    if (style < kStyleSame || style > kStyleRandom) return apd::kStyleNames[0];
    return apd::kStyleNames[style - 1];
}

int32_t AnimPath::styleFromName(const char* name) {
    // The limit must equal the number of entries in kStyleNames. The name is compared with strcmp
    // and must not be null.
    for (int32_t i = 0; i < 6; ++i) {
        if (std::strcmp(name, apd::kStyleNames[i]) == 0) return i + 1;
    }
    return kStyleSame;
}

// Passing null returns to the platform clock. Seeds already drawn are not affected.
void AnimPath::setSeedClock(SeedClock clock) {
    apd::seedClock = clock;
}

// --- command stream ---

int AnimPath::writeCommands(CommandIO* io) {
    int result = 0;
    // A failing line does not stop the ones after it; the last nonzero result is what the caller
    // receives.
    auto line = [&](int r) {
        if (r != 0) result = r;
    };
    line(io->printLine("bowAmount %f\n", bowAmount));
    line(io->printLine("bowAmount2 %f\n", bowAmount2));
    line(io->printLine("bowAmountStyle \"%s\"\n", styleName(bowAmountStyle)));
    // The seed is saved but the order is not, since prepare() rebuilds it from the seed and the
    // element count.
    line(io->printLine("bowAmountStyleSeed %" PRId32 "\n", bowAmountStyleSeed));
    line(io->printLine("bowCenter %f\n", bowCenter));
    line(io->printLine("bowDirection %f\n", bowDirection));
    line(io->printLine("bowDirection2 %f\n", bowDirection2));
    line(io->printLine("bowDirectionStyle \"%s\"\n", styleName(bowDirectionStyle)));
    line(io->printLine("bowDirectionStyleSeed %" PRId32 "\n", bowDirectionStyleSeed));
    line(io->printLine("startOvershoot %f\n", startOvershoot));
    line(io->printLine("endOvershoot %f\n", endOvershoot));
    line(io->printLine("startPinch %f\n", startPinch));
    line(io->printLine("endPinch %f\n", endPinch));
    line(io->printLine("twist %f\n", twist));
    return result;
}

NameTable& AnimPath::commandTable() {
    static NameTable table(kCommandTableBuckets);
    return table;
}

// Keywords here must agree with those printed by writeCommands(). The "end" handler belongs to the
// same table because it both closes the block and builds the curve.
void AnimPath::registerCommands() {
    registerCommand("bowAmount", apd::readBowAmount);
    registerCommand("bowAmount2", apd::readBowAmount2);
    registerCommand("bowAmountStyle", apd::readBowAmountStyle);
    registerCommand("bowAmountStyleSeed", apd::readBowAmountStyleSeed);
    registerCommand("bowCenter", apd::readBowCenter);
    registerCommand("bowDirection", apd::readBowDirection);
    registerCommand("bowDirection2", apd::readBowDirection2);
    registerCommand("bowDirectionStyle", apd::readBowDirectionStyle);
    registerCommand("bowDirectionStyleSeed", apd::readBowDirectionStyleSeed);
    registerCommand("startOvershoot", apd::readStartOvershoot);
    registerCommand("endOvershoot", apd::readEndOvershoot);
    registerCommand("startPinch", apd::readStartPinch);
    registerCommand("endPinch", apd::readEndPinch);
    registerCommand("twist", apd::readTwist);
    registerCommand("end", apd::readEnd);
}
