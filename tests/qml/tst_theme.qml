import QtQuick
import QtTest
import TolvekArm

TestCase {
    name: "Theme"

    FontMetrics {
        id: mono
        font.family: Theme.monoFamily
        font.pixelSize: Theme.fontBody
    }

    Text {
        id: small
        text: "Axis"
        font.family: Theme.fontFamily
        font.pixelSize: Theme.fontSmall
    }

    function test_tokens_data() {
        return [
            { tag: "backgroundDeep", value: Theme.backgroundDeep, expected: "#131219" },
            { tag: "surface", value: Theme.surface, expected: "#1b1a23" },
            { tag: "surfaceAlt", value: Theme.surfaceAlt, expected: "#22212d" },
            { tag: "surfaceHigh", value: Theme.surfaceHigh, expected: "#2b2939" },
            { tag: "surfaceHover", value: Theme.surfaceHover, expected: "#343149" },
            { tag: "border", value: Theme.border, expected: "#332f47" },
            { tag: "borderStrong", value: Theme.borderStrong, expected: "#463f63" },
            { tag: "textPrimary", value: Theme.textPrimary, expected: "#eceaf6" },
            { tag: "textSecondary", value: Theme.textSecondary, expected: "#9f9cb8" },
            { tag: "textMuted", value: Theme.textMuted, expected: "#6b6884" },
            { tag: "accent", value: Theme.accent, expected: "#8b5cf6" },
            { tag: "accentBright", value: Theme.accentBright, expected: "#a78bfa" },
            { tag: "accentDeep", value: Theme.accentDeep, expected: "#6d3be0" },
            { tag: "accentSoft", value: Theme.accentSoft, expected: "#2a2141" },
            { tag: "danger", value: Theme.danger, expected: "#f0546f" },
            { tag: "dangerSoft", value: Theme.dangerSoft, expected: "#3a1c28" },
            { tag: "warning", value: Theme.warning, expected: "#e9a83a" },
            { tag: "warningSoft", value: Theme.warningSoft, expected: "#392e17" },
            { tag: "success", value: Theme.success, expected: "#35c98e" },
            { tag: "successSoft", value: Theme.successSoft, expected: "#15332a" }
        ]
    }

    function test_tokens(data) {
        compare(String(data.value), data.expected)
        compare(data.value.a, 1)
    }

    function test_metrics() {
        compare([Theme.radiusSmall, Theme.radius, Theme.radiusLarge], [5, 9, 14])
        compare([Theme.spacingTiny, Theme.spacingSmall, Theme.spacing, Theme.spacingLarge],
                [4, 8, 14, 22])
        compare(Theme.sidebarWidth, 92)
        compare([Theme.fontTiny, Theme.fontSmall, Theme.fontBody, Theme.fontTitle, Theme.fontDisplay],
                [10, 12, 13, 17, 28])
    }

    function test_blend() {
        const half = Theme.blend("black", "white", 0.5)
        fuzzyCompare(half.r, 0.5, 0.002)
        fuzzyCompare(half.g, 0.5, 0.002)
        fuzzyCompare(half.b, 0.5, 0.002)
        compare(half.a, 1)
        // The inputs' alpha is ignored; both ends give the opaque input.
        const translucent = Qt.rgba(0.2, 0.4, 0.6, 0.3)
        compare(String(Theme.blend(translucent, "white", 0)), String(Qt.rgba(0.2, 0.4, 0.6, 1)))
        compare(String(Theme.blend("black", translucent, 1)), String(Qt.rgba(0.2, 0.4, 0.6, 1)))
        compare(Theme.blend(translucent, translucent, 0.3).a, 1)
    }

    function test_fade() {
        const c = Theme.fade(Theme.accent, 0.45)
        compare(c.r, Theme.accent.r)
        compare(c.g, Theme.accent.g)
        compare(c.b, Theme.accent.b)
        fuzzyCompare(c.a, 0.45, 0.002)
    }

    function test_fonts() {
        verify(Theme.fontFamily.length > 0)
        verify(Theme.monoFamily.length > 0)
        // Code columns must line up whatever font stands in for the monospace family.
        compare(mono.advanceWidth("iiii"), mono.advanceWidth("WWWW"))
        compare(mono.advanceWidth("...."), mono.advanceWidth("MMMM"))
        // Sizes are pixel sizes, whatever the screen's point-to-pixel ratio.
        compare(small.font.pixelSize, 12)
    }
}
