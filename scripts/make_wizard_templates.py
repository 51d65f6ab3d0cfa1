#!/usr/bin/env python3
"""Writes the template programs of the automatic generation wizard into
data/Template: one ".gpg" program file per kind of press work, in the step
language of the shipped dictionary.

A cell starting with "@" names a wizard control whose value replaces it when
a program is generated ("@GeneralLoad_TargetLoad", "@X_DwellTime*1000"); a
check box in the tag column makes its step a remark when it is not ticked.
Run from the repository root: python3 scripts/make_wizard_templates.py
"""
import os

STEPS = 128
OUT = os.path.join(os.path.dirname(__file__), "..", "data", "Template")
JUDGE_TAG = "90"  # the judgement step: where every failed check jumps


def row(code, op1="", op2="", tag="", jump="", comment=""):
    return [tag, code, op1, op2, jump, comment]


def quote(field):
    if any(c in field for c in ' ,"') or any(ord(c) < 32 for c in field):
        return '"' + field.replace('"', '""') + '"'
    return field


def write(name, rows):
    lines = ["<SP_Program_Header>", "1,0,"]
    for i in range(STEPS):
        cells = rows[i] if i < len(rows) else ["", "", "", "", "", ""]
        lines.append(",".join([str(i + 1)] + [quote(c) for c in cells]))
    with open(os.path.join(OUT, name + ".gpg"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")


def start(comment="Start"):
    return [row("zero_cal", comment="Zero calibration of the load cell"),
            row("home", comment=comment)]


def finish():
    return [row("judge", "@Initial_JudgeTable", tag=JUDGE_TAG, comment="Judgement"),
            row("clct", "end", comment="End of data collection"),
            row("home", comment="Return"),
            row("end")]


def simple():
    write("Simple_LoadTarget", start() + [
        row("lmt_st", "@SimpleLoad_StrkLimit", comment="Stroke limitation"),
        row("mov", "@SimpleLoad_InitialPos", "#20", comment="Approach"),
        row("clct", "begin", comment="Start of data collection"),
        row("mov", "@SimpleLoad_ContactPos", "#5", comment="To the contact position"),
        row("prs_ld", "@SimpleLoad_TargetLoad", "#2", comment="Press to the target load"),
        row("wait", "@SimpleLoad_DwellTime", comment="Dwell"),
    ] + finish())
    write("Simple_StrokeTarget", start() + [
        row("mov", "@SimpleStrk_InitialPos", "#20", comment="Approach"),
        row("clct", "begin", comment="Start of data collection"),
        row("mov", "@SimpleStrk_ContactPos", "#5", comment="To the contact position"),
        row("prs_st", "@SimpleStrk_TargetPos", "#2", comment="Press to the target position"),
        row("jmp_gt", "load", "@SimpleStrk_LoadLimit", jump=JUDGE_TAG, comment="Load limitation"),
        row("wait", "@SimpleStrk_DwellTime", comment="Dwell"),
    ] + finish())


def proofreading():
    write("Proofreading_LoadTarget", start() + [
        row("clct", "begin", comment="Start of data collection"),
        row("mov", "@ProofreadingLoad_ContactPos", "#10", comment="To the contact position"),
        row("prs_ld", "@ProofreadingLoad_TargetLoad", "#1", comment="Press to the target load"),
        row("wait", "@ProofreadingLoad_DwellTime", comment="Dwell"),
    ] + finish())
    write("Proofreading_StrokeTarget", start() + [
        row("clct", "begin", comment="Start of data collection"),
        row("mov", "@ProofreadingStrk_ContactPos", "#10", comment="To the contact position"),
        row("prs_ld", "@ProofreadingStrk_LoadLimit", "#1", comment="Press up to the load limitation"),
        row("wait", "@ProofreadingStrk_DwellTime", comment="Dwell"),
    ] + finish())
    write("Proofreading_Backlash", start() + [
        row("clct", "begin", comment="Start of data collection"),
        row("wait", "@ProofreadingBacklash_DwellTime*1000", comment="Dwell (s)"),
    ] + finish())


def approach(p, tables, sync):
    initial = "@%sPositionTable1" % p if tables else "@%sInitialPosition" % p
    contact = "@%sPositionTable2" % p if tables else "@%sContactPosition" % p
    rows = [row("clct", "begin", comment="Start of data collection"),
            row("mov", initial, "@%sApproachSpeed" % p, comment="Approach"),
            row("jmp_gt", "load", "@%sForeignBodyLoad" % p, jump=JUDGE_TAG,
                comment="Foreign body check")]
    if sync:
        rows += [row("mov", "@%sSyncContactPosition" % p, "@%sApproachSpeed" % p,
                     comment="Synchronous position"),
                 row("u_on", "@%sSyncOutput" % p, comment="Synchronous output"),
                 row("u_wait", "@%sSyncInput" % p, comment="Synchronous input"),
                 row("u_off", "@%sSyncOutput" % p, comment="Synchronous output off")]
    rows += [row("mov", contact, "@%sInitialLoadSpeed" % p, comment="To the contact position"),
             row("mov", "@%sConfContactPosition" % p, "@%sInitialLoadSpeed" % p,
                 tag="@%sWorkConf" % p, comment="Work confirmation"),
             row("jmp_lt", "load", "@%sLoadLower" % p, tag="@%sWorkConf" % p, jump=JUDGE_TAG,
                 comment="Loose check")]
    return rows


def general_load(p, name, sync, tables):
    target = "@%sLoadTable1" % p if tables else "@%sTargetLoad" % p
    write(name, start() + [
        row("lmt_st", "@%sStrokeLimit" % p, comment="Stroke limit"),
    ] + approach(p, tables, sync) + [
        row("jmp_gt", "load", "@%sLoadUpper" % p, tag="@%sLoadUpperCheck" % p, jump=JUDGE_TAG,
            comment="Load upper check"),
        row("prs_ld", "@%sSpeedChangeLoad" % p, "@%sInitialLoadSpeed" % p,
            comment="Press to the speed change load"),
        row("prs_ld", target, "@%sFinalPressSpeed" % p, comment="Press to the target load"),
        row("wait", "@%sDwellTime" % p, comment="Dwell"),
    ] + finish())


def press_to_stroke(p, tables):
    """The steps from the load upper check to the target stroke and its load limit."""
    target = "@%sPositionTable3" % p if tables else "@%sTargetStrk" % p
    return [
        row("jmp_gt", "load", "@%sLoadUpper" % p, tag="@%sLoadUpperCheck" % p, jump=JUDGE_TAG,
            comment="Load upper check"),
        row("prs_st", "@%sSpeedChangePosition" % p, "@%sInitialLoadSpeed" % p,
            comment="Press to the speed change position"),
        row("prs_st", target, "@%sFinalPressSpeed" % p, comment="Press to the target stroke"),
        row("jmp_gt", "load", "@%sLoadLimit" % p, jump=JUDGE_TAG, comment="Load limit"),
    ]


def general_stroke(p, name, sync, tables):
    write(name, start() + approach(p, tables, sync) + press_to_stroke(p, tables) + [
        row("wait", "@%sDwellTime" % p, comment="Dwell"),
    ] + finish())


def general_keep(p, name, sync, tables):
    write(name, start() + approach(p, tables, sync) + press_to_stroke(p, tables) + [
        row("u_on", "@%sStrkOutput" % p, comment="Attainment output"),
        row("u_wait", "@%sStrkInput" % p, comment="End input: the position is kept"),
        row("u_off", "@%sStrkOutput" % p, comment="Attainment output off"),
        row("wait", "@%sDwellTime" % p, comment="Dwell"),
        row("jmp_lt", "load", "@%sKeepTargetLoad" % p, jump=JUDGE_TAG, comment="Keep load target"),
    ] + finish())


def general_constant(tables):
    p = "GeneralCons_"
    initial = "@%sPositionTable1" % p if tables else "@%sInitialPosition" % p
    contact = "@%sPositionTable2" % p if tables else "@%sContactPosition" % p
    target = "@%sLoadTable1" % p if tables else "@%sTargetLoadLower" % p
    write("General_LoadKeep" + ("_table" if tables else ""), start() + [
        row("clct", "begin", comment="Start of data collection"),
        row("mov", initial, "@%sApproachSpeed" % p, comment="Approach"),
        row("jmp_gt", "load", "@%sForeignBodyLoad" % p, jump=JUDGE_TAG,
            comment="Foreign body check"),
        row("mov", contact, "@%sInitialLoadSpeed" % p, comment="To the contact position"),
        row("mov", "@%sConfContactPosition" % p, "@%sInitialLoadSpeed" % p,
            tag="@%sWorkConf" % p, comment="Work confirmation"),
        row("jmp_lt", "load", "@%sLoadLower" % p, tag="@%sWorkConf" % p, jump=JUDGE_TAG,
            comment="Loose check"),
        row("prs_ld", "@%sSpeedChangeLoad" % p, "@%sInitialLoadSpeed" % p,
            comment="Press to the speed change load"),
        row("prs_ld", target, "@%sFinalPressSpeed" % p, comment="Press to the target load"),
        row("keep_ld", target, "@GeneralPosiA_TimeOfKeep*1000", comment="Keep the load (s)"),
        row("u_wait", "@GeneralPosiA_CancelInput", tag="@%sCancelInput" % p,
            comment="Cancel input"),
        row("jmp_gt", "load", "@%sTargetLoadUpper" % p, jump=JUDGE_TAG,
            comment="Target load upper limit"),
    ] + finish())


def main():
    os.makedirs(OUT, exist_ok=True)
    simple()
    proofreading()
    for tables in (False, True):
        suffix = "_table" if tables else ""
        general_load("GeneralLoad_", "General_LoadTarget" + suffix, False, tables)
        general_load("GeneralLoadA_", "General_LoadTargetSync" + suffix, True, tables)
        general_stroke("GeneralStrk_", "General_StrokeTarget" + suffix, False, tables)
        general_stroke("GeneralStrkA_", "General_StrokeTargetSync" + suffix, True, tables)
        general_keep("GeneralPosi_", "General_StrokeKeep" + suffix, False, tables)
        general_keep("GeneralPosiA_", "General_StrokeKeepSync" + suffix, True, tables)
        general_constant(tables)


if __name__ == "__main__":
    main()
