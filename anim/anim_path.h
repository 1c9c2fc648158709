#pragma once

#include <cstdint>

#include "core/command_enabler.h"
#include "core/dyn_array.h"
#include "core/vector3.h"
#include "geometry/curve2.h"

class CommandIO;

// The shape of an element's route between two placements: how far it bows away from the straight
// line, in which direction about the line, where the bow peaks, how it overshoots and flattens at
// its ends and how it twists. The shape lives in a unit frame: x runs along the line from 0 to 1,
// y is the bow's sideways offset and z what the bow direction and twist turn into the third axis.
//
// A transition keeps one record with the user's settings and, per launching element, a copy whose
// curve is rebuilt for that element (prepare). Every numeric setting holds a single-precision
// value: it is rounded when read, copied or set.
class AnimPath : public CommandEnabler {
  public:
    // PathStyle: how a setting with two values is spread over the elements.
    static constexpr int32_t kStyleSame = 1;
    static constexpr int32_t kStyleEven = 2;
    static constexpr int32_t kStyleReverse = 3;
    static constexpr int32_t kStyleTwoPoint = 4;
    static constexpr int32_t kStyleThreePoint = 5;
    static constexpr int32_t kStyleRandom = 6;

    // Degrees to radians, held at the precision the stored routes were made with.
    static constexpr double kDegreesToRadians = 0.01745329278;
    static constexpr int kOrderGrowStep = 10;

    double bowAmount = 0.0;
    double bowAmount2 = 100.0;
    int32_t bowAmountStyle = kStyleSame;
    int32_t bowAmountStyleSeed = 0;  // 0: no seed drawn yet
    double bowCenter = 0.0;          // percent; positive moves the peak toward the end
    double bowDirection = 0.0;       // degrees about the line
    double bowDirection2 = 360.0;
    int32_t bowDirectionStyle = kStyleSame;
    int32_t bowDirectionStyleSeed = 0;
    double startOvershoot = 0.0;  // degrees
    double endOvershoot = 0.0;
    double startPinch = 0.0;  // percent
    double endPinch = 0.0;
    double twist = 0.0;  // degrees, reached at the end of the route
    // Permutations of the element indices for the random styles.
    DynArray<int32_t> bowAmountOrder{0, kOrderGrowStep};
    DynArray<int32_t> bowDirectionOrder{0, kOrderGrowStep};
    // Derived: four Bezier points in the unit frame, rebuilt by prepare and after reading.
    Curve2 pathCurve;

    AnimPath();
    // As assign.
    AnimPath(const AnimPath& other);
    AnimPath& operator=(const AnimPath& other);
    ~AnimPath() override = default;

    // The defaults of every setting; orders and curve stay.
    void reset();
    // Every setting, both orders and the curve, then the settings rounded to single precision.
    AnimPath& assign(const AnimPath& other);

    // The control panel's access (no seeds).
    void setValues(float amount, float amount2, int32_t amountStyle, float center, float direction,
                   float direction2, int32_t directionStyle, float overshootStart,
                   float overshootEnd, float pinchStart, float pinchEnd, float twistAngle);
    void getValues(float* amount, float* amount2, int32_t* amountStyle, float* center,
                   float* direction, float* direction2, int32_t* directionStyle,
                   float* overshootStart, float* overshootEnd, float* pinchStart, float* pinchEnd,
                   float* twistAngle) const;

    // --- building the curve ---

    // Rebuilds the curve for the element with this launch index of count elements; draws the
    // seed of a random style whose seed is still 0.
    void prepare(int index, int count, bool flatBow);
    // A flat Bezier route: (0, 0), (0.25, 0), (0.75, 0), (1, 0).
    void resetCurve();
    // Refills and reshuffles an order unless it already holds count entries and no new seed is
    // asked for; only random styles have orders. count -1 clears a random style's seed.
    void prepareOrders(bool newAmountSeed, bool newDirectionSeed, int count);
    void applyBow(double a, double b, int index, int count, bool flatBow);
    void shiftCenter(double percent);
    void applyOvershoot(double startDegrees, double endDegrees);
    void applyPinch(double startPercent, double endPercent);

    // The point of the route at t (0..1) in the unit frame. sideOut gets the unit normal of the
    // route in the bow's plane, forwardOut its unit tangent; unless keepFlat both are banked by
    // the twist and the (unreversed) bow direction. sideScale stretches the normal's x before
    // it is made unit again; reverse turns the bow the other way about the line.
    Vector3 pointAt(double t, int index, int count, Vector3* sideOut, Vector3* forwardOut,
                    bool keepFlat, double sideScale, bool reverse, double heightScale) const;

    // The value of a PathStyle for element index of count, from a and b.
    static double styleValue(int32_t style, int index, int count, double a, double b,
                             const DynArray<int32_t>& order);
    // "same", "even", ...; numbers outside 2..6 give "same".
    static const char* styleName(int32_t style);
    // The style of a name; unknown names give kStyleSame.
    static int32_t styleFromName(const char* name);

    // The clock that new seeds are drawn from (milliseconds); null restores the system tick
    // count. For tests.
    using SeedClock = int64_t (*)();
    static void setSeedClock(SeedClock clock);

    // --- command stream ---
    int writeCommands(CommandIO* io) override;
    NameTable& commandTable() override;
    const char* className() const override { return "AnimPath"; }
    // The block's keywords, the fourteen settings and "end".
    void registerCommands();

  private:
    void roundSettings();
};
