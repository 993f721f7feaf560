#!/usr/bin/env python3
"""Writes render/Gs1Dictionary.cpp, the program's GS1 AI table, from GS1's AI syntax dictionary
(gs1-syntax-dictionary.txt) and Debian's iso-codes (country and currency codes).

    tools/gs1/make_gs1_dictionary.py DICTIONARY SNAPSHOT-DATE > render/Gs1Dictionary.cpp
"""
import json
import re
import sys

ISO = "/usr/share/iso-codes/json/"

# UN/ECE Recommendation 21 package type codes, as GS1 lists them for AI 7041.
PACKAGE_TYPES = """
1A 1B 1D 1F 1G 1W 200 201 202 203 204 205 206 210 211 212 2C 3A 3H 43 44 4A 4B 4C 4D 4F 4G 4H
5H 5L 5M 6H 6P 7A 7B 8 8A 8B 8C 9 AA AB AC AD AF AG AH AI AJ AL AM AP APE AT AV B4 BB BC BD BE
BF BG BGE BH BI BJ BK BL BM BME BN BO BP BQ BR BRI BS BT BU BV BW BX BY BZ CA CB CBL CC CCE CD CE
CF CG CH CI CJ CK CL CM CN CO CP CQ CR CS CT CU CV CW CX CY CZ DA DB DC DG DH DI DJ DK DL DM DN
DP DPE DR DS DT DU DV DW DX DY E1 E2 E3 EC ED EE EF EG EH EI EN FB FC FD FE FI FL FO FOB FP FPE
FR FT FW FX GB GI GL GR GU GY GZ HA HB HC HG HN HR IA IB IC ID IE IF IG IH IK IL IN IZ JB JC JG JR
JT JY KG KI LAB LE LG LT LU LV LZ MA MB MC ME MPE MR MS MT MW MX NA NE NF NG NS NT NU NV OA OB OC
OD OE OF OK OPE OT OU P2 PA PAE PB PC PD PE PF PG PH PI PJ PK PL PLP PN PO POP PP PPE PR PT PU PUE
PV PX PY PZ QA QB QC QD QF QG QH QJ QK QL QM QN QP QQ QR QS RB1 RB2 RB3 RCB RD RG RJ RK RL RO RT RZ
S1 SA SB SC SD SE SEC SH SI SK SL SM SO SP SS ST STL SU SV SW SX SY SZ T1 TB TC TD TE TEV TG THE TI
TK TL TN TO TR TRE TS TT TTE TU TV TW TWE TY TZ UC UN UUE VA VG VI VK VL VN VO VP VQ VR VS VY WA WB
WC WD WF WG WH WJ WK WL WM WN WP WQ WR WRP WS WT WU WV WW WX WY WZ X11 X12 X15 X16 X17 X18 X19 X20
X3 XA XB XC XD XF XG XH XJ XK YA YB YC YD YF YG YH YJ YK YL YM YN YP YQ YR YS YT YV YW YX YY YZ ZA
ZB ZC ZD ZF ZG ZH ZJ ZK ZL ZM ZN ZP ZQ ZR ZS ZT ZU ZV ZW ZX ZY ZZ
""".split()


def component(token):
    optional = token.startswith("[")
    m = re.fullmatch(r"\[?([NXYZ])(\.\.)?(\d+)\]?((?:,[a-z0-9]+)*)", token)
    if not m:
        raise SystemExit("unreadable component " + token)
    cset, var, n, linters = m.groups()
    n = int(n)
    return cset, (1 if var else n), n, optional, linters[1:] if linters else ""


def entries(path):
    out = []
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        body, _, title = line.partition("#")
        words = body.split()
        ais = words.pop(0)
        flags = words.pop(0) if words and re.fullmatch(r"[*?!\"$%&'()+,\-./:;<=>@\[\\\]^_`{|}~]+", words[0]) else ""
        comps, req, ex = [], [], ""
        for w in words:
            if re.match(r"\[?[NXYZ](\.\.)?\d", w):
                comps.append(component(w))
            elif w.startswith("req="):
                req.append(w[4:])
            elif w.startswith("ex="):
                ex = w[3:]
        lo, _, hi = ais.partition("-")
        out.append((lo, hi or lo, "*" in flags, comps, req, ex, title.strip()))
    return out


def cstr(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def main():
    dictionary, snapshot = sys.argv[1], sys.argv[2]
    countries = json.load(open(ISO + "iso_3166-1.json", encoding="utf-8"))["3166-1"]
    currencies = json.load(open(ISO + "iso_4217.json", encoding="utf-8"))["4217"]
    numeric = sorted({c["numeric"] for c in countries})
    alpha2 = sorted({c["alpha_2"] for c in countries})
    money = sorted({c["numeric"] for c in currencies if "numeric" in c})
    w = sys.stdout.write
    w("// The GS1 AI table, made by tools/gs1/make_gs1_dictionary.py from GS1's AI syntax dictionary\n")
    w("// (snapshot of %s; GS1 AISBL, Apache License 2.0, see gs1-syntax-dictionary.LICENSE beside\n" % snapshot)
    w("// this file) and Debian's iso-codes for the country and currency codes. Do not edit by hand.\n")
    w('#include "render/Gs1Dictionary.h"\n\nnamespace mq::gs1 {\n\n')
    w("const char* const kDictionaryDate = %s;\n\n" % cstr(snapshot))
    w("const Entry kEntries[] = {\n")
    rows = entries(dictionary)
    for lo, hi, fixed, comps, req, ex, title in rows:
        cs = ", ".join("{'%s', %d, %d, %s, %s}" % (c, mn, mx, "true" if opt else "false", cstr(l))
                       for c, mn, mx, opt, l in comps)
        w("    {%s, %s, %s, %d, {%s}, %s, %s, %s},\n" % (cstr(lo), cstr(hi), "true" if fixed else "false",
                                                      len(comps), cs, cstr(";".join(req)), cstr(ex), cstr(title)))
    w("};\nconst std::size_t kEntryCount = sizeof kEntries / sizeof kEntries[0];\n\n")

    def strings(name, items, width):
        w("const char kCountryNumeric[][4] = {\n" if False else "const char %s[][%d] = {\n" % (name, width))
        for i in range(0, len(items), 12):
            w("    " + ", ".join(cstr(x) for x in items[i:i + 12]) + ",\n")
        w("};\nconst std::size_t %sCount = sizeof %s / sizeof %s[0];\n\n" % (name, name, name))

    strings("kCountryNumeric", numeric, 4)
    strings("kCountryAlpha2", alpha2, 3)
    strings("kCurrencyNumeric", money, 4)
    strings("kPackageTypes", sorted(PACKAGE_TYPES), 4)
    w("}  // namespace mq::gs1\n")


main()
