#pragma once

class QCPGraph;

// A copy of every graph's points kept with the graph, so that its values can
// be shifted or scaled and shifted back. Each operation is called on one
// graph and acts on all graphs of that graph's chart, skipping the selected
// ones and those without points.
class lock_in_graph_backup
{
public:
    static void backupAllGraphData(QCPGraph *graph);
    // Each graph's data := its backup with x added to every value; the
    // backup stays, so offsets do not add up.
    static void offsetAllGraphValues(QCPGraph *graph, double x);
    // Each graph's data := its backup with every value times x; the result
    // is the new backup, so repeated scaling compounds.
    static void scaleAllGraphValues(QCPGraph *graph, double x);
};
