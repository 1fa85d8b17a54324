// The pedal calibration canvas: a dark square framed in the accent colour
// on which the calibration draws its curve as thin blocks, x growing to the
// right and y upward over the square from 2 to 109.
//
// A clear hides the blocks under a patch of the background and later blocks
// are drawn above it, as if the canvas only ever added items; the blocks are
// kept and reused instead, so a calibration that redraws its whole curve for
// every new value does not pile up items.
import QtQuick

Rectangle {
    id: canvas

    readonly property color backgroundColour: Qt.rgba(50 / 255, 50 / 255, 50 / 255, 1)
    readonly property color blockColour: Qt.rgba(230 / 255, 0, 134 / 255, 1)
    // Blocks drawn since the last clear; the rest of the pool is hidden.
    property int blocksShown: 0
    property var blockPool: []

    x: 0
    y: 0
    width: 112
    height: 112
    color: backgroundColour
    border.width: 2
    border.color: Qt.rgba(0, 174 / 255, 239 / 255, 1)

    // What a clear lays over the square, frame included where they overlap.
    Rectangle {
        id: clearPatch
        visible: false
        x: 2
        y: 2
        width: 109
        height: 109
        color: canvas.backgroundColour
    }

    Component {
        id: blockComponent
        Rectangle {
            color: canvas.blockColour
        }
    }

    // Blocks are stacked in the order they were made, so the n-th block
    // drawn after a clear is always the n-th of the pool and lies above the
    // ones drawn before it.
    function addBlock(left, top, blockWidth, blockHeight) {
        let block;
        if (blocksShown < blockPool.length) {
            block = blockPool[blocksShown];
        } else {
            block = blockComponent.createObject(canvas);
            blockPool.push(block);
        }
        block.x = left;
        block.y = top;
        block.width = blockWidth;
        block.height = blockHeight;
        block.visible = true;
        blocksShown += 1;
    }

    // x and y from 0 to 1 fill the square from 2 to 109.
    function drawBlock(x, y, size) {
        addBlock(x * 107 + 2, 109 - y * 107, size, 2);
    }

    function clearBlocks() {
        for (let i = 0; i < blocksShown; ++i)
            blockPool[i].visible = false;
        blocksShown = 0;
        clearPatch.visible = true;
    }

    // The linear table: the diagonal from bottom left to top right.
    function drawLinear() {
        for (let i = 0; i < 109; ++i)
            addBlock(i + 2, 109 - i, 1, 2);
    }
}
