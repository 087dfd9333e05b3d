pragma Singleton

import QtQuick

// The entry being typed in, ended as Return ends it. Every project command (save, open, new,
// close, export, convert, copy) calls commitFocused() first, so that what it saves, replaces
// or puts out includes the value typed last.
QtObject {
    // `focusItem` is the window's active focus item; the entry is the first NumberField or
    // ParameterSlider up from it. A field whose entry is held for a question stays as it is.
    function commitFocused(focusItem: Item) {
        for (let item = focusItem; item; item = item.parent) {
            const numberField = item as NumberField
            if (numberField) {
                if (!numberField.holdEntry)
                    numberField.commit()
                return
            }
            const slider = item as ParameterSlider
            if (slider) {
                slider.commitField()
                return
            }
        }
    }
}
