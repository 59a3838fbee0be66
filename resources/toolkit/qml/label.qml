// Caption of a folded section: its name written top to bottom on the
// section's ground colour, in the 20-pixel strip the section leaves.
import QtQuick 2.15

Rectangle {
    id: caption

    property string text: ""
    property color backgroundColor: "#F5F5F5"

    color: backgroundColor

    Text {
        anchors.centerIn: parent
        rotation: 90
        text: caption.text
        color: "#465062"
        font.family: "Microsoft New Tai Lue"
        font.pixelSize: 13
        font.bold: true
    }
}
