/*
 * Translates between tool numbers and their keywords by searching one table in both directions.
 * The two lookups are inverse for listed entries: 63 gives "Gear" and "Gear" gives 63.
 */
#include "app/views/tool_numbers.h"

#include <iterator>

namespace tool_numbers {

namespace {

struct ToolKeyword {
    int number;
    const char* keyword;
};

constexpr ToolKeyword kToolKeywords[] = {
    {0, "Camera"},        {1, "Object"},        {2, "Set"},           {3, "Light"},
    {4, "Tumble"},        {5, "Roll"},          {6, "Track"},         {7, "Hand"},
    {8, "Dolly"},         {9, "Zoom"},          {10, "ZoomOut"},      {11, "Scale"},
    {12, "Pick"},         {13, "Arrow"},        {14, "Pen"},          {15, "Pencil"},
    {16, "Corner"},       {17, "Shape"},        {18, "Text"},         {19, "Split"},
    {42, "ObjectSelect"}, {43, "CurveSelect"},  {44, "PointSelect"},  {45, "PenSub"},
    {46, "PenAdd"},       {47, "PenSubtract"},  {48, "PenConvert"},   {49, "PenAuto"},
    {50, "PencilSub"},    {51, "PencilMagnet"}, {52, "BevelCorner"},  {53, "RoundCorner"},
    {54, "RoundCorner2"}, {55, "Square"},       {56, "Rectangle"},    {57, "RoundedRectangle"},
    {58, "Circle"},       {59, "Ellipse"},      {60, "Polygon"},      {61, "Star"},
    {62, "Plus"},         {63, "Gear"},         {64, "TextBlockSub"}, {65, "TextOutline"},
    {66, "SplitSub"},
};

}  // namespace

const char* toolName(int number) {
    // Searched, not indexed, because the numbers jump from 19 to 42; toolName(20) finds no entry
    // and gives "".
    for (const ToolKeyword& entry : kToolKeywords) {
        if (entry.number == number) return entry.keyword;
    }
    return "";
}

// The match is exact, including case. An unknown keyword gives 0, which is also the number of
// "Camera", so 0 alone does not prove a match.
int toolIndex(std::string_view keyword) {
    for (const ToolKeyword& entry : kToolKeywords) {
        if (keyword == entry.keyword) return entry.number;
    }
    return 0;
}

}  // namespace tool_numbers
