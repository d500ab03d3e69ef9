#!/usr/bin/env python3
"""Writes vitamins.json and protocols.json from the product and protocol tables below.

Run it by hand after editing the tables:  python3 make_catalogue.py
The JSON files it writes are the sources the build reads; this script is only a
convenience for keeping dosage, schedule, instruction and reference fields
consistent with each other. It refuses to write when a check fails.
"""

import json
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent

GROUPS = [  # code, first, last, display name
    ("G1", 1, 20, "Group 1 - Sympathetic Dominance"),
    ("G2", 21, 41, "Group 2 - Parasympathetic Dominance"),
    ("G3", 42, 55, "Group 3 - Sugar Handling"),
    ("G4", 56, 72, "Group 4 - Cardio-Vascular"),
    ("G5", 73, 97, "Group 5 - Biliary/Liver"),
    ("G6", 98, 106, "Group 6 - Digestive"),
    ("G7a", 107, 121, "Group 7a - Endocrine - Hyperthyroid"),
    ("G7b", 122, 136, "Group 7b - Endocrine - Hypothyroid"),
    ("G7c", 137, 141, "Group 7c - Endocrine - Hyperpituitary"),
    ("G7d", 142, 149, "Group 7d - Endocrine - Hypopituitary"),
    ("G7e", 150, 156, "Group 7e - Endocrine - Hyperadrenal"),
    ("G7f", 157, 172, "Group 7f - Endocrine - Hypoadrenal"),
    ("G8", 173, 199, "Group 8 - Vitamin B Deficiency"),
    ("GF", 200, 212, "Female Only"),
    ("GM", 213, 224, "Male Only"),
]

TIMES = ["UA", "BF", "TenAM", "Lunch", "ThreePM", "Supper", "SevenPM", "BS"]
TIME_WORDS = {
    "UA": "upon arising", "BF": "breakfast", "TenAM": "10 a.m.", "Lunch": "lunch",
    "ThreePM": "3 p.m.", "Supper": "supper", "SevenPM": "7 p.m.", "BS": "before sleep",
}
# Which times of day carry the doses, by how the product is best taken and doses per day.
WHEN = {
    "meals": {1: ["BF"], 2: ["BF", "Supper"], 3: ["BF", "Lunch", "Supper"], 4: ["BF", "Lunch", "Supper", "BS"]},
    "between": {1: ["TenAM"], 2: ["TenAM", "ThreePM"], 3: ["TenAM", "ThreePM", "SevenPM"]},
    "morning": {1: ["BF"], 2: ["BF", "Lunch"], 3: ["UA", "BF", "Lunch"]},
    "arising": {1: ["UA"], 2: ["UA", "Lunch"]},
    "evening": {1: ["BS"], 2: ["Supper", "BS"], 3: ["ThreePM", "Supper", "BS"]},
    "empty": {1: ["UA"], 2: ["UA", "BS"], 3: ["UA", "ThreePM", "BS"]},
    "supper": {1: ["Supper"]},
}

FORMS = {  # form: (singular, plural)
    "capsule": ("capsule", "capsules"),
    "tablet": ("tablet", "tablets"),
    "softgel": ("softgel", "softgels"),
    "chewable": ("chewable tablet", "chewable tablets"),
    "lozenge": ("lozenge", "lozenges"),
    "powder": ("scoop", "scoops"),
    "liquid": ("dropperful", "dropperfuls"),
}

# Forms taken by measure rather than counted out; their instructions name the measure.
MEASURED = ("powder", "liquid")

CORVANE, PHYTORA = 0, 1
LINE_NAMES = {CORVANE: "Corvane", PHYTORA: "Phytora"}

PRODUCTS = []


def P(name, line, form, veg, dose, when, bottles, desc, comp, about, links, links_s="", alert=None,
      serving=None, nonveg=None, default=None):
    PRODUCTS.append(dict(name=name, line=line, form=form, veg=veg, per=dose[0], times=dose[1], when=when,
                         bottles=bottles, default=default if default is not None else bottles[0], desc=desc,
                         comp=comp, about=about, links=links, links_s=links_s, alert=alert, serving=serving,
                         nonveg=nonveg))


C, F = CORVANE, PHYTORA

# ----------------------------------------------------------------------------- Corvane: nutrient line

P("Calcium Magnesium Citrate", C, "tablet", 1, (1, 2), "evening", (120, 240),
  "Calcium and magnesium citrate with vitamin D3 for relaxed muscles, steady nerves and restful evenings.",
  "calcium (as citrate) 150 mg, magnesium (as citrate) 75 mg, vitamin D3 200 IU",
  "A two-to-one calcium and magnesium blend in the well-absorbed citrate form. The two minerals work as a pair in "
  "muscle contraction and relaxation and in nerve signalling. Taken at supper and before sleep it suits patients who "
  "feel tense, clench the jaw or sleep lightly.",
  "3,4,7,12,13,14,18,160,169,171,184,185,200", "58,104")
P("Magnesium Glycinate 120", C, "tablet", 1, (1, 1), "evening", (120, 240),
  "Gentle, well-tolerated magnesium bound to glycine for calm nerves and relaxed muscles.",
  "magnesium (as bisglycinate) 120 mg",
  "Magnesium bound to the amino acid glycine is absorbed well and rarely loosens the bowels. Magnesium is used by "
  "hundreds of enzymes, among them those that let muscles relax after contraction; glycine adds a calming evening "
  "note. A first choice where stress, muscle tension and cramps come together.",
  "3,5,6,7,12,13,16,18,58,155,184,185,203", "14,209")
P("Stress B Complex", C, "tablet", 1, (1, 2), "morning", (60, 120),
  "High-potency B vitamins with vitamin C for busy, demanding days.",
  "vitamin B1 50 mg, vitamin B2 25 mg, niacinamide 50 mg, pantothenic acid 100 mg, vitamin B6 5 mg, folate "
  "100 mcg, vitamin B12 100 mcg, biotin 150 mcg, vitamin C 100 mg",
  "The B vitamins and vitamin C are used faster during long periods of pressure. This complex weights "
  "pantothenic acid and vitamin B1 for the stress response and keeps the rest of the family in balance. Best taken "
  "early in the day; it turns the urine bright yellow, which is harmless.",
  "5,8,9,12,15,16,19,161,171,172,177,179,188,191", "157,187")
P("Evening Amino Calm", C, "capsule", 1, (2, 1), "evening", (60, 120),
  "L-theanine, glycine and taurine to help the mind settle at the end of the day.",
  "L-theanine 100 mg, glycine 200 mg, taurine 150 mg",
  "Three calming amino acids in one evening dose. L-theanine supports relaxed alertness without drowsiness during "
  "the day and an easier wind-down at night; glycine and taurine support the body's own calming signals. Non-habit "
  "forming.",
  "3,4,12,14,16,116,140,155", "8,111")
P("Betaine HCl with Pepsin", C, "capsule", 0, (1, 3), "meals", (90, 180),
  "Betaine hydrochloride and pepsin to support stomach acid and protein digestion with meals.",
  "betaine hydrochloride 500 mg, pepsin 1:10,000 50 mg",
  "Stomach acid output tends to fall with age and under long stress. Betaine hydrochloride supplies acid at the "
  "start of the meal and pepsin begins the breakdown of protein. Start with one capsule with the main meal and "
  "build up one capsule at a time; a warm feeling in the stomach means the dose is one too many.",
  "2,9,20,98,100,101,104,180", "74,81",
  alert="Take with meals only. Not for patients with a history of stomach ulcers, or who take anti-inflammatory "
        "painkillers or corticosteroids. Stop if a warm or burning feeling follows a dose.",
  nonveg="pepsin from pork")
P("Full Spectrum Plant Enzymes", C, "capsule", 1, (1, 3), "meals", (90, 180),
  "Plant-sourced enzymes that help break down protein, fat, starch and fiber in every meal.",
  "protease 30,000 HUT, amylase 8,000 DU, lipase 1,500 FIP, cellulase 500 CU, lactase 1,000 ALU, alpha-galactosidase "
  "150 GalU",
  "A broad plant enzyme blend active across the whole range of stomach and intestinal acidity. Taken at the first "
  "bite of each meal, it supports the digestion of mixed meals, beans and dairy and eases the heavy, gassy feeling "
  "after eating.",
  "9,10,20,77,81,100,101,102,105", "22,31,45,96")
P("Pancreatic Enzyme Complex", C, "tablet", 0, (2, 3), "meals", (180, 360),
  "Pancreatin with ox bile to support fat and protein digestion in the small intestine.",
  "pancreatin 8X 300 mg, ox bile 50 mg",
  "Supplies the enzymes the pancreas normally releases into the small intestine, where fat, protein and starch are "
  "finished off. Useful where stools are greasy or hold undigested food, and where meals feel heavy long after "
  "eating.",
  "31,79,100,101,102", "27,105",
  alert="Not for patients with an allergy to pork products.",
  nonveg="pancreatin from pork")
P("Zinc Carnosine Complex", C, "capsule", 1, (1, 1), "meals", (60, 120),
  "Zinc carnosine to support the comfort of the stomach lining.",
  "zinc L-carnosine 75 mg (zinc 16 mg), vitamin A (as beta-carotene) 1,000 IU",
  "Zinc bound to carnosine stays in the stomach long enough to support the lining and its protective mucus. A good "
  "partner where meals cause burning or where antacids have been used for a long time.",
  "1,99,103,106", "2")
P("Probiotic 12-Strain", C, "capsule", 1, (1, 1), "empty", (30, 60),
  "Twelve friendly bacterial strains for a balanced gut and regular bowels.",
  "25 billion live cultures of Lactobacillus and Bifidobacterium species (12 strains), inulin 50 mg",
  "A broad mix of resident strains, guaranteed through the date on the bottle. Take upon arising with water. "
  "Useful after courses of antibiotics, with loose or irregular stools, and where gas follows most meals. Keep the "
  "bottle in the refrigerator once opened.",
  "27,31,97,102,114,163", "24,26,95,103")
P("Quercetin & Bromelain", C, "capsule", 1, (1, 3), "between", (90, 180),
  "Quercetin with bromelain and vitamin C for seasonal comfort of the nose, eyes and skin.",
  "quercetin 250 mg, bromelain 2,400 GDU/g 100 mg, vitamin C 100 mg",
  "Quercetin is a plant flavonoid that supports the stability of the cells that release histamine. Bromelain, from "
  "pineapple stem, aids its uptake. Taken between meals, it is used through the pollen season and where itchy skin, "
  "sneezing or watery eyes are common.",
  "24,25,26,35,37,39,40,120,167", "31,36,163",
  alert="Bromelain can add to the effect of blood-thinning medicine; check with the prescriber first.")
P("Buffered Vitamin C 500", C, "tablet", 1, (1, 2), "meals", (100, 250),
  "Non-acidic vitamin C with calcium and magnesium ascorbate, gentle on the stomach.",
  "vitamin C (as calcium and magnesium ascorbate) 500 mg, citrus bioflavonoids 50 mg",
  "A buffered vitamin C that suits sensitive stomachs. Vitamin C supports the immune system, the adrenal glands, "
  "the collagen of skin and blood vessels, and the uptake of iron from food.",
  "24,26,37,39,62,70,157,161,163,167", "63,95")
P("Cider Vinegar Capsules", C, "capsule", 1, (1, 3), "meals", (90, 180),
  "Apple cider vinegar powder to take with meals where digestion is slow and the system runs alkaline.",
  "apple cider vinegar powder 500 mg (acetic acid 25 mg)",
  "A convenient way to bring a little acidity to meals. Suits patients who salivate freely, feel drowsy after eating "
  "and crave sour foods. Swallow whole with the first bites of food.",
  "21,22,28,29,32,33,38", "27,45")
P("L-Glutamine Powder", C, "powder", 1, (1, 1), "arising", (30, 60),
  "Pure L-glutamine to support the lining of the gut and recovery from exertion.",
  "L-glutamine 5 g",
  "Glutamine is the main fuel of the cells that line the intestine. One scoop stirred into cool water upon arising "
  "supports the gut lining where foods are poorly tolerated or stools are loose.",
  "27,31,97,102", "103,168", serving="level scoop (5 g)")
P("Chromium Picolinate 200", C, "capsule", 1, (1, 1), "meals", (60, 120),
  "Chromium to support normal sugar handling and fewer cravings.",
  "chromium (as picolinate) 200 mcg",
  "Chromium helps insulin move sugar from the blood into the cells. Taken with breakfast, it suits patients who "
  "crave sweets, dip mid-afternoon or feel irritable before meals.",
  "42,43,46,49,53,55,143", "142,154",
  alert="Patients who take medicine to lower blood sugar should check their readings more often when starting.")
P("Glucose Balance Complex", C, "capsule", 1, (1, 3), "meals", (90, 180),
  "Chromium, alpha lipoic acid, biotin and minerals for steady energy between meals.",
  "chromium 100 mcg, alpha lipoic acid 100 mg, biotin 500 mcg, zinc 2.5 mg, magnesium 10 mg, manganese 1 mg, "
  "inositol 50 mg",
  "A complete nutrient formula for sugar handling. Chromium and biotin support insulin signalling, alpha lipoic "
  "acid supports glucose uptake, and zinc, magnesium and manganese are needed by the enzymes that turn sugar into "
  "energy. One capsule with each meal.",
  "43,45,47,48,52", "142,154",
  alert="Patients who take medicine to lower blood sugar should check their readings more often when starting; the "
        "prescriber may need to review the dose.")
P("Alpha Lipoic Acid 300", C, "capsule", 1, (1, 1), "empty", (60, 120),
  "Alpha lipoic acid, a versatile antioxidant for nerves and sugar handling.",
  "alpha lipoic acid 300 mg",
  "Alpha lipoic acid works in both water and fat, renews other antioxidants, and supports glucose uptake and the "
  "comfort of nerves in the hands and feet. Best taken upon arising, away from food.",
  "45,67,176,181", "84,86",
  alert="May lower blood sugar; patients on glucose-lowering medicine should monitor their readings.")
P("Pea & Rice Protein Shake", C, "powder", 1, (1, 2), "morning", (30, 60),
  "Vanilla pea and rice protein with added vitamins to keep energy steady between meals.",
  "protein 20 g (pea and brown rice), fiber 3 g, vitamin B6 1 mg, vitamin B12 5 mcg, chromium 50 mcg",
  "A dairy-free protein shake for breakfast and lunch. A protein-rich start to the day keeps blood sugar steadier "
  "and supports muscle tone. Blend one scoop with water or a plant milk.",
  "20,44,50,52,54,119,145,168,220", "47", serving="level scoop (30 g)")
P("CoQ10 100 Softgel", C, "softgel", 0, (1, 1), "meals", (60, 120),
  "Coenzyme Q10 in rice bran oil for heart muscle energy and stamina.",
  "coenzyme Q10 (ubiquinone) 100 mg in rice bran oil",
  "Coenzyme Q10 is needed to make energy in every cell and is plentiful in heart muscle. Body levels fall with age "
  "and with some cholesterol-lowering medicine. Taken with a meal that contains fat for best uptake.",
  "58,132,148", "186,219",
  alert="Can lower the effect of blood-thinning medicine such as warfarin; the prescriber should be told before "
        "use.", nonveg="gelatin softgel")
P("Omega-3 Fish Oil 1000", C, "softgel", 0, (2, 2), "meals", (120, 240),
  "Purified fish oil rich in EPA and DHA for heart, joints, skin and mood.",
  "fish oil 1,000 mg providing EPA 360 mg and DHA 240 mg, vitamin E 5 IU",
  "Molecularly distilled and tested for purity. EPA and DHA support normal blood fats, the flexibility of blood "
  "vessels, comfortable joints and skin, and a steady mood. Taken with meals to avoid a fishy aftertaste.",
  "35,63,65,80,95,151,189,200,202", "67,124",
  alert="Tell the clinician if the patient takes blood-thinning medicine or is to have surgery; fish oil adds to "
        "the blood-thinning effect.", nonveg="fish oil, gelatin softgel")
P("Magnesium Taurate", C, "capsule", 1, (1, 2), "meals", (90, 180),
  "Magnesium bound to taurine for a steady heartbeat and relaxed blood vessels.",
  "magnesium (as taurate) 25 mg, taurine 100 mg",
  "Magnesium and taurine are both plentiful in heart muscle and support a regular rhythm and relaxed blood "
  "vessel walls. A good choice where fluttering, calf cramps and tension come together.",
  "5,58,184", "66")
P("Vitamin E Mixed Tocopherols", C, "softgel", 0, (1, 1), "meals", (60, 120),
  "Natural vitamin E with the full family of tocopherols.",
  "vitamin E 400 IU (as d-alpha tocopherol with beta, gamma and delta tocopherols)",
  "Vitamin E protects cell membranes and blood fats from oxidation. Natural mixed tocopherols reflect the forms "
  "found in food. Used for circulation to the legs, skin dryness and midlife comfort.",
  "60,63,72,202,204,205,207", "70,80",
  alert="Not above 400 IU a day with blood-thinning medicine; stop two weeks before surgery.",
  nonveg="gelatin softgel")
P("Circulation Nutrient Complex", C, "tablet", 1, (1, 2), "meals", (60, 120),
  "Vitamin E, vitamin C and citrus flavonoids for warm hands and feet and good circulation.",
  "vitamin E 100 IU, vitamin C 100 mg, rutin 100 mg, hesperidin 50 mg",
  "Brings together nutrients that support the tone of small blood vessels and the flow of blood to the hands, feet "
  "and head. Take with food.",
  "34,65,66,72", "67",
  alert="Vitamin E and the flavonoids add a little to the effect of blood-thinning medicine; check with the "
        "prescriber first.")
P("Potassium & Magnesium Aspartate", C, "tablet", 1, (1, 2), "meals", (90, 180),
  "Potassium and magnesium for muscle function, fluid balance and stamina.",
  "potassium (as aspartate) 99 mg, magnesium (as aspartate) 25 mg",
  "Potassium and magnesium work together in every muscle and nerve cell. Low intakes show as cramps, weak muscles "
  "after effort and puffy ankles at the end of the day.",
  "152,184,199", "58",
  alert="Not for patients on potassium-sparing diuretics or ACE-inhibitor blood pressure medicine, or with reduced "
        "kidney function, without the prescriber's approval.")
P("Rutin & Citrus Bioflavonoids", C, "tablet", 1, (1, 2), "meals", (90, 180),
  "Rutin, hesperidin and citrus flavonoids for strong small blood vessels.",
  "rutin 250 mg, hesperidin 100 mg, citrus bioflavonoid complex 150 mg",
  "Flavonoids support the walls of the capillaries and veins. Used where bruises appear easily, small veins show "
  "on the legs, or the eyes are often bloodshot.",
  "62,63,70,87,190", "24,25")
P("Vitamin D3 & K2 Drops", C, "liquid", 1, (1, 1), "meals", (30,),
  "Vitamin D3 with vitamin K2 in olive oil, for bones, immunity and mood.",
  "vitamin D3 (from lanolin) 1,000 IU, vitamin K2 (as MK-7) 50 mcg, in olive oil",
  "Vitamin D supports calcium uptake, immune function and mood through the darker months; vitamin K2 guides "
  "calcium into bone. Take one dropperful on a spoon with breakfast.",
  "35,62,132,135,147,163", "104,168",
  alert="Contains vitamin K2. Patients on warfarin or similar medicine must consult the prescriber first.",
  serving="dropperful (1 mL)")
P("L-Arginine Powder", C, "powder", 1, (1, 1), "arising", (30, 60),
  "L-arginine for healthy blood flow and vitality.",
  "L-arginine 3 g",
  "Arginine is the body's raw material for nitric oxide, which lets blood vessels widen. It supports circulation "
  "to the hands and feet and male vitality. Stir into water upon arising.",
  "60,219,223", "143", serving="level scoop (3 g)",
  alert="Check with the prescriber if the patient takes blood pressure, heart or erection medicine; arginine can "
        "add to their effect. Not for patients whose cold sores flare easily.")
P("Bile Salts Digestive Aid", C, "tablet", 0, (1, 3), "meals", (90, 180),
  "Ox bile salts to help digest fats, especially after gallbladder removal.",
  "purified ox bile extract 250 mg (bile acids 45%), taurine 50 mg",
  "Bile breaks fats into small droplets that enzymes can reach. When the gallbladder is sluggish or has been "
  "removed, bile arrives in smaller amounts at mealtimes. One tablet with each meal that contains fat.",
  "74,79,80,81,88", "73,77",
  alert="Not for patients with a known blockage of the bile duct. Take with food only.", nonveg="ox bile")
P("Beet & Choline Liver Complex", C, "tablet", 1, (2, 3), "meals", (180, 360),
  "Betaine, choline, inositol and beet root to keep bile flowing freely.",
  "betaine (from beet) 200 mg, choline bitartrate 150 mg, inositol 100 mg, L-methionine 100 mg, beet root powder "
  "150 mg, dandelion root 50 mg",
  "These nutrients help the liver move fat out and keep bile thin and flowing. Suits patients with a bitter taste, "
  "discomfort under the right ribs, or headaches over the eyes after rich food. Start with one tablet a day and "
  "add one every three days up to the full amount.",
  "73,74,77,78,82,88,90,92,93,96", "143")
P("NAC 600", C, "capsule", 1, (1, 2), "between", (60, 120),
  "N-acetyl cysteine to support the liver's own antioxidant, glutathione.",
  "N-acetyl L-cysteine 600 mg",
  "N-acetyl cysteine supplies cysteine, the building block the liver uses to make glutathione. It supports the "
  "handling of alcohol, fumes and chemicals, and the clearing of thick mucus from the airways.",
  "24,36,84,85,86", "92,95",
  alert="Check with the prescriber if the patient takes nitroglycerin or other nitrate heart medicine.")
P("Lipotropic Factors", C, "tablet", 1, (1, 3), "meals", (90, 180),
  "Choline, inositol and methionine with B vitamins to support fat metabolism in the liver.",
  "choline 100 mg, inositol 100 mg, L-methionine 100 mg, vitamin B6 5 mg, vitamin B12 50 mcg, folate 50 mcg",
  "Lipotropics help the liver package and export fat. A classic support where rich food brings queasiness, the "
  "tongue is coated or sleep breaks in the small hours.",
  "74,77,78,81,92,93,96", "49,143")
P("Phosphatidylcholine 1200", C, "softgel", 0, (1, 2), "meals", (100, 200),
  "Sunflower phosphatidylcholine for bile flow, cell membranes and memory.",
  "sunflower lecithin 1,200 mg providing phosphatidylcholine 420 mg",
  "Phosphatidylcholine is a major part of bile and of every cell membrane. It keeps bile fluid and supports fat "
  "digestion, especially after gallbladder removal.",
  "74,79,81,91", "144", nonveg="gelatin softgel")
P("Colon Fiber Blend", C, "powder", 1, (1, 1), "evening", (30,),
  "Psyllium, flax and apple pectin for soft, regular bowel movements.",
  "psyllium husk 3 g, ground flax seed 2 g, apple pectin 1 g",
  "A gentle mix of soluble and insoluble fiber that adds bulk and moisture to stools. Stir one scoop into a large "
  "glass of water and drink at once, followed by another glass of water.",
  "11,49,87,97,127", "123", serving="level scoop (6 g)",
  alert="Drink at once with plenty of water; take other medicines at least two hours apart. Not for patients with "
        "difficulty swallowing.")
P("Daily Multivitamin & Minerals", C, "tablet", 1, (1, 2), "meals", (60, 120),
  "A complete daily multivitamin and mineral in two easy tablets.",
  "vitamin A (as beta-carotene) 2,500 IU, vitamin C 150 mg, vitamin D3 500 IU, vitamin E 50 IU, vitamin B1 10 mg, "
  "vitamin B2 10 mg, niacinamide 20 mg, vitamin B6 10 mg, folate 100 mcg, vitamin B12 50 mcg, biotin 100 mcg, "
  "pantothenic acid 25 mg, calcium 100 mg, magnesium 25 mg, zinc 5 mg, selenium 50 mcg, iodine 75 mcg, "
  "chromium 50 mcg, manganese 1 mg, copper 0.5 mg",
  "A foundation formula for patients whose diet is limited or whose needs are raised. Iron-free, so it can be "
  "paired with an iron product only where one is needed.",
  "104,131,134,145,147,163,180,189,197", "173,186")
P("Endocrine Balance Multi", C, "tablet", 1, (2, 2), "meals", (120, 240),
  "Minerals and vitamins for a tired pituitary: low stamina, slow recovery and feeling older than one's age.",
  "zinc 2.5 mg, selenium 25 mcg, manganese 1 mg, chromium 50 mcg, vitamin A (as beta-carotene) 1,500 IU, vitamin E "
  "50 IU, vitamin B6 5 mg, pantothenic acid 100 mg, magnesium 10 mg",
  "Gland function depends on a steady supply of zinc, selenium, manganese, vitamin B6 and pantothenic acid. This "
  "iodine-free formula suits the patient whose stamina, recovery and resilience have all fallen away together.",
  "142,145,147,149,153", "197")
P("Metabolic Calm Formula", C, "capsule", 1, (1, 3), "meals", (90, 180),
  "L-carnitine, magnesium and B vitamins for a body that runs hot and fast.",
  "L-carnitine 250 mg, magnesium 10 mg, vitamin B1 25 mg, vitamin B6 5 mg, selenium 25 mcg, vitamin E 30 IU",
  "For patients who feel warm, restless and shaky, lose weight easily and sleep lightly. L-carnitine supports "
  "muscle energy, magnesium and the B vitamins support a calmer nervous system, and selenium and vitamin E protect "
  "cells working at a high pace.",
  "107,111,112,116,117,118", "5,19",
  alert="Supports comfort only; a racing pulse, weight loss or prominent eyes call for a medical thyroid check. "
        "Tell the prescriber if thyroid medicine is taken.")
P("L-Carnitine Tartrate 500", C, "capsule", 1, (1, 2), "morning", (60, 120),
  "L-carnitine to carry fat into the cells' energy furnaces.",
  "L-carnitine (as tartrate) 500 mg",
  "Carnitine moves fatty acids into the mitochondria to be burned for energy. Supports muscle strength and "
  "stamina and recovery after exercise.",
  "109,111,115,117,121,148,168", "199")
P("Thyroid Nutrient Complex", C, "capsule", 1, (1, 2), "morning", (60, 120),
  "Iodine, selenium, zinc and tyrosine, the raw materials of thyroid hormone.",
  "iodine (from kelp) 75 mcg, selenium 50 mcg, zinc 2.5 mg, L-tyrosine 250 mg, copper 0.5 mg, vitamin A 1,000 IU",
  "Thyroid hormone is built from tyrosine and iodine, and its activation needs selenium and zinc. For patients who "
  "feel cold, gain weight easily, have dry skin and slow mornings.",
  "122,123,126,128,129,133,136", "23,41,166",
  alert="Contains iodine and tyrosine. Not for patients with an overactive thyroid, with autoimmune thyroid disease "
        "or who take thyroid medicine unless the prescriber agrees.")
P("Selenium 200", C, "capsule", 1, (1, 1), "meals", (90, 180),
  "Selenium for thyroid hormone activation and antioxidant protection.",
  "selenium (as L-selenomethionine) 200 mcg",
  "Selenium is needed to turn the storage form of thyroid hormone into its active form, and it is part of the "
  "body's glutathione system. Supports hair, skin and nails.",
  "124,125,131,133,134", "163",
  alert="Long-term use is 100 to 200 mcg a day from all products together; this capsule alone gives 200 mcg, so do "
        "not add other selenium products for long. With autoimmune thyroid disease, only as the prescriber advises.")
P("L-Tyrosine 500", C, "capsule", 1, (1, 2), "morning", (60, 120),
  "L-tyrosine for drive, focus and the thyroid.",
  "L-tyrosine 500 mg",
  "Tyrosine is the starting point for thyroid hormone and for the brain messengers of drive and focus. Suits slow "
  "starts, foggy thinking and low motivation. Take before 3 p.m.",
  "23,30,41,126,130,132,166,221", "187",
  alert="Not with MAO-inhibitor antidepressants or thyroid medicine without the prescriber's approval. Taken late "
        "in the day it can keep some patients awake.")
P("Iron Bisglycinate 25", C, "capsule", 1, (1, 1), "between", (60, 120),
  "Gentle, non-constipating iron with vitamin C.",
  "iron (as bisglycinate) 25 mg, vitamin C 100 mg",
  "Iron carries oxygen in the blood. The bisglycinate form is well absorbed and kind to the stomach. Taken between "
  "meals, away from tea, coffee and calcium.",
  "104,134,186,197", "131",
  alert="Keep out of the reach of children; iron is a leading cause of poisoning in young children. Use only when "
        "low iron stores have been confirmed by a blood test.")
P("Vitamin D3 2000", C, "tablet", 1, (1, 1), "meals", (90, 360),
  "Vitamin D3 for immune support, bones and mood through the darker months.",
  "vitamin D3 (from lanolin) 2,000 IU",
  "Many people make too little vitamin D from sunlight in winter. Vitamin D supports the immune system, the "
  "uptake of calcium, muscle strength and a steady mood. Take with breakfast.",
  "35,132,135,147,163", "123,168")
P("Adrenal Nutrient Complex", C, "tablet", 1, (1, 3), "morning", (90, 180),
  "Vitamin C, pantothenic acid and vitamin B6 for the adrenal glands and stress resilience.",
  "vitamin C 100 mg, pantothenic acid 150 mg, vitamin B6 5 mg, magnesium 10 mg, zinc 2.5 mg, L-tyrosine 100 mg",
  "The adrenal glands hold more vitamin C than almost any other tissue and need pantothenic acid to make their "
  "hormones. This formula supports patients who are worn out by late afternoon, dizzy on standing and slow to "
  "recover from stress. Taken in the first half of the day.",
  "157,158,159,161,164,166,170,172", "46")
P("Pantothenic Acid 500", C, "capsule", 1, (1, 2), "morning", (60, 120),
  "Vitamin B5 for energy and the adrenal glands.",
  "pantothenic acid (as calcium pantothenate) 500 mg",
  "Pantothenic acid forms coenzyme A, the hub of energy production and of adrenal hormone building. Supports "
  "stamina and recovery from stress.",
  "157,161,166,167,170", "183,189")
P("Electrolyte Salt Drink", C, "powder", 1, (1, 2), "morning", (30, 60),
  "Lemon electrolyte drink with sea salt, potassium and magnesium.",
  "sodium 300 mg, potassium 200 mg, magnesium 30 mg, vitamin C 100 mg",
  "Replaces the minerals lost with sweat and supports fluid balance. Suits patients who crave salt, feel "
  "light-headed on standing or in warm rooms, and tire in the heat.",
  "29,158,159,164,166,184", "168", serving="level scoop (7 g)",
  alert="Contains sodium and potassium. Not for patients with high blood pressure, heart or kidney conditions, or "
        "on a salt-restricted diet.")
P("Phosphatidylserine 100", C, "capsule", 1, (1, 2), "evening", (60, 120),
  "Phosphatidylserine to support a calm evening and memory.",
  "phosphatidylserine (from sunflower) 100 mg",
  "Phosphatidylserine supports the brain's cell membranes and helps the stress response settle in the evening. "
  "For patients who are wired late at night, gather weight at the middle, and forget recent things.",
  "4,144,146,154,155", "156")
P("B Complex 50", C, "capsule", 1, (1, 2), "morning", (60, 120),
  "Balanced B complex in active forms, 50 mg of most B vitamins.",
  "vitamin B1 50 mg, vitamin B2 (as riboflavin-5-phosphate) 25 mg, niacinamide 50 mg, vitamin B6 (as P5P) 10 mg, "
  "folate (as methylfolate) 100 mcg, vitamin B12 (as methylcobalamin) 500 mcg, biotin 300 mcg, pantothenic acid "
  "50 mg, choline 50 mg, inositol 50 mg",
  "The B vitamins work as a team in energy production, nerve function and the making of blood cells. Active forms "
  "suit patients who convert the standard forms poorly. Taken with breakfast and lunch.",
  "173,174,175,176,177,180,181,186,187,195,197", "9,22,46")
P("Methyl B12 1000 Lozenge", C, "lozenge", 1, (1, 1), "meals", (60, 120),
  "Methylcobalamin lozenge dissolved under the tongue for nerves, memory and energy.",
  "vitamin B12 (as methylcobalamin) 1,000 mcg, folate (as methylfolate) 100 mcg",
  "B12 uptake from food falls with age, with low stomach acid and with some medicines. A lozenge held under the "
  "tongue bypasses part of that route. Supports nerves, memory, energy and red blood cells.",
  "174,175,176,186,195,197", "67,130,180")
P("Active Folate 400", C, "capsule", 1, (1, 1), "meals", (60, 120),
  "Methylfolate, the ready-to-use form of folate.",
  "folate (as methylfolate) 400 mcg, vitamin B12 (as methylcobalamin) 100 mcg",
  "Folate supports red blood cells, mood and the renewal of fast-growing tissues such as the tongue and gut "
  "lining. The methyl form suits patients who convert folic acid poorly.",
  "175,179,180,190", "197",
  alert="Keep vitamin B12 intake adequate alongside; high folate intake can hide a shortfall of B12.")
P("Vitamin B6 P5P 25", C, "capsule", 1, (1, 1), "meals", (60, 120),
  "Pyridoxal-5-phosphate, the active form of vitamin B6.",
  "vitamin B6 (as pyridoxal-5-phosphate) 25 mg, magnesium 10 mg",
  "Vitamin B6 takes part in making the calming and mood messengers of the brain and in the balance of the "
  "menstrual cycle. Supports dream recall, calm, the week before the period and a settled stomach when "
  "travelling.",
  "83,93,177,183,184,185,195,203,208", "67",
  alert="Long use above 100 mg a day from all sources may cause tingling in the hands and feet; stop and tell the "
        "clinician if this appears.")
P("Riboflavin 100", C, "capsule", 1, (1, 1), "meals", (60, 120),
  "Vitamin B2 for energy, eyes and skin around the mouth.",
  "riboflavin 100 mg",
  "Riboflavin supports energy production and the health of the skin, lips and eyes. Low intakes show as cracks "
  "at the corners of the mouth and gritty, tired eyes. Turns the urine bright yellow, which is harmless.",
  "78,173,182,183,190,196,209", "17")
P("Benfotiamine 150", C, "capsule", 1, (1, 2), "meals", (60, 120),
  "Fat-soluble vitamin B1 for nerves and steady energy.",
  "benfotiamine 150 mg",
  "Benfotiamine is a form of thiamine that reaches higher levels in the body than ordinary vitamin B1. Supports "
  "the comfort of nerves in the feet and hands and the use of sugar for energy.",
  "67,176,181,186", "22,85")
P("Niacinamide 500", C, "tablet", 1, (1, 1), "meals", (100, 250),
  "Non-flushing vitamin B3 for skin, mood and joints.",
  "niacinamide 500 mg",
  "Niacinamide is the form of vitamin B3 that does not flush the skin. Supports the skin barrier, a calm mind and "
  "comfortable joints.",
  "35,177,178,183,187", "95")
P("Women's Cycle Nutrients", C, "tablet", 1, (2, 2), "meals", (120, 240),
  "Vitamin B6, magnesium, zinc and vitamin E for a comfortable monthly cycle.",
  "vitamin B6 5 mg, magnesium 10 mg, zinc 5 mg, vitamin E 50 IU, calcium 75 mg, chromium 50 mcg, folate "
  "100 mcg",
  "Formulated around the nutrients women use most in the second half of the cycle. Supports comfort, mood and "
  "steadier cravings before the period.",
  "200,201,203,208", "209")
P("Women's Midlife Nutrients", C, "tablet", 1, (1, 2), "meals", (60, 120),
  "Calcium, magnesium, vitamin D and vitamin E for women through midlife.",
  "calcium 250 mg, magnesium 50 mg, vitamin D3 500 IU, vitamin E 100 IU, boron 1.5 mg, vitamin B6 5 mg",
  "Supports bones, restful sleep and comfort through the years of changing hormones. Vitamin E is included for "
  "hot flashes and dryness.",
  "205,207,210,211", "204")
P("Men's Prostate Nutrients", C, "softgel", 0, (1, 2), "meals", (60, 120),
  "Zinc, lycopene, beta-sitosterol and selenium for prostate comfort.",
  "zinc 5 mg, lycopene 5 mg, beta-sitosterol 150 mg, selenium 50 mcg, pumpkin seed oil 250 mg, vitamin E 30 IU",
  "Supports normal urine flow and the comfort of the prostate as men get older. Best with meals that contain "
  "some fat.",
  "213,215,216", "222", nonveg="gelatin softgel",
  alert="Changes in urination need a medical check before supplements are chosen.")
P("Men's Vitality Complex", C, "tablet", 1, (2, 1), "meals", (60, 120),
  "Zinc, vitamin D, magnesium and arginine for male energy and drive.",
  "zinc 5 mg, vitamin D3 1,000 IU, magnesium 50 mg, L-arginine 500 mg, boron 3 mg, vitamin B6 10 mg",
  "Brings together the nutrients men's hormone production relies on. Supports drive, stamina and muscle tone.",
  "221,222,224", "219")
P("Zinc Picolinate 15", C, "capsule", 1, (1, 1), "supper", (60, 120),
  "Well-absorbed zinc for taste, skin, immunity and male health.",
  "zinc (as picolinate) 15 mg, copper 1 mg",
  "Zinc is needed for taste and smell, skin renewal, immunity and hormone production. Copper is included to keep "
  "the two in balance. Take with supper.",
  "95,98,103,163,213,220,222,224", "42,131",
  alert="Long use above 40 mg a day from all sources can lower copper levels; this product carries its own copper. "
        "Take with food to avoid nausea.")
P("Magnesium Citrate Drink", C, "powder", 1, (1, 1), "evening", (30, 60),
  "Fizzy magnesium citrate drink for evening calm and regular bowels.",
  "magnesium (as citrate) 150 mg",
  "One scoop in warm water before bed. Magnesium citrate relaxes muscles and draws water into the bowel, so it "
  "suits the tense, constipated patient. Lower the amount if stools become loose.",
  "3,11,14,127,184,185", "200", serving="level scoop (3 g)",
  alert="Not for patients with reduced kidney function without the prescriber's approval.")
P("Skin Nutrient Complex", C, "tablet", 1, (1, 2), "meals", (60, 120),
  "Vitamin A, zinc, vitamin C and biotin for clear, comfortable skin.",
  "vitamin A 2,500 IU, zinc 5 mg, vitamin C 100 mg, vitamin E 30 IU, biotin 1,000 mcg, selenium 25 mcg",
  "Skin renews itself every few weeks and draws on vitamin A, zinc and vitamin C to do so. Supports clear, "
  "comfortable skin and the lining of the mouth.",
  "26,70,80,95,124,139,156,183,189", "131,134",
  alert="Contains vitamin A as retinol. Not during pregnancy or breastfeeding, nor for women who may become "
        "pregnant.")
P("Biotin & Silica Complex", C, "capsule", 1, (1, 2), "meals", (60, 120),
  "Biotin, silica and zinc for hair and nails.",
  "biotin 2,500 mcg, silica (from bamboo) 50 mg, zinc 2.5 mg, L-cysteine 100 mg",
  "Hair and nails are built from the protein keratin, which needs biotin, silica and sulphur-rich cysteine. Allow "
  "three months to see new growth.",
  "104,125,131,134,189", "124",
  alert="High biotin intake can upset some laboratory tests; stop three days before blood tests.")
P("Eye Nutrient Complex", C, "capsule", 1, (1, 2), "meals", (60, 120),
  "Lutein, zeaxanthin and vitamin A for comfortable eyes.",
  "lutein 10 mg, zeaxanthin 2 mg, vitamin A (as beta-carotene) 1,500 IU, zinc 2.5 mg, vitamin C 100 mg, riboflavin 5 mg",
  "Lutein and zeaxanthin gather in the part of the eye that handles sharp, bright vision. Supports adjustment to "
  "glare, comfort in bright light and eyes that burn or tire.",
  "17,25,162,182,190", "78")
P("5-HTP 100", C, "capsule", 1, (1, 1), "evening", (60, 120),
  "5-hydroxytryptophan for mood, sleep and steadier cravings.",
  "5-hydroxytryptophan (from griffonia seed) 100 mg, vitamin B6 5 mg",
  "5-HTP is the direct step before serotonin, the messenger of contentment and, at night, of melatonin. Supports "
  "mood, sleep and calmer evening cravings. Taken before sleep.",
  "3,14,165,179", "92",
  alert="Not with antidepressant or migraine medicine of the SSRI, SNRI, MAO-inhibitor or triptan kinds, or during "
        "pregnancy.")

# ----------------------------------------------------------------------------- Phytora: herbal line

P("Passionflower & Lemon Balm", F, "capsule", 1, (1, 2), "evening", (60, 120),
  "Passionflower and lemon balm to quiet a busy mind.",
  "passionflower herb extract 250 mg, lemon balm leaf extract 150 mg",
  "Two gentle calming herbs with a long tradition of use for restlessness, racing thoughts and unsettled sleep. "
  "Taken at supper and before sleep, or once in the day when tension builds.",
  "3,4,5,6,8,12,14,16,109,111,140", "155,177",
  alert="May add to the effect of sedative medicine; not during pregnancy.")
P("Valerian Night Blend", F, "capsule", 1, (2, 1), "evening", (60, 120),
  "Valerian, hops and lemon balm for falling asleep and staying asleep.",
  "valerian root extract 300 mg, hops strobile 100 mg, lemon balm leaf 100 mg",
  "A classic night-time blend. Valerian shortens the time it takes to fall asleep and hops and lemon balm deepen "
  "the calm. Take two capsules half an hour before bed.",
  "3,4,14,116,155,185", "92",
  alert="May cause drowsiness; the patient should not drive or use machinery after a dose, and should not combine "
        "it with alcohol or sleeping medicine.")
P("Chamomile & Fennel Tincture", F, "liquid", 1, (1, 3), "meals", (50, 100),
  "Chamomile and fennel in a soothing liquid for a nervous, tight stomach.",
  "chamomile flower and fennel seed (1:3 in glycerin and water) 1 mL",
  "Chamomile relaxes the stomach and the mind at the same time; fennel settles gas. Take in a little warm water "
  "before meals.",
  "1,9,10,20,102,105,191", "8,12", serving="dropperful (1 mL)", default=100,
  alert="Not for patients allergic to ragweed, daisies or chamomile.")
P("Ashwagandha Root 500", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Ashwagandha root to steady the stress response and restore energy.",
  "ashwagandha root extract (5% withanolides) 500 mg",
  "Ashwagandha is a restorative herb that supports calm energy by day and better sleep by night. Suits patients who "
  "are wound up and worn out at the same time.",
  "12,15,19,126,132,157,161,172", "3,221",
  alert="Not during pregnancy. Check with the prescriber if thyroid, sedative or immune-suppressing medicine is "
        "taken.")
P("Holy Basil Leaf", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Holy basil to keep calm and steady under pressure.",
  "holy basil leaf extract 400 mg",
  "Holy basil supports a balanced stress response, steady blood sugar and a calm mood. A good daytime herb for "
  "irritability and tension.",
  "5,12,16,43,154,155", "46",
  alert="Not during pregnancy or when trying to conceive.")
P("Skullcap & Oat Seed", F, "capsule", 1, (1, 3), "between", (90, 180),
  "Skullcap and milky oat seed to relax tense nerves.",
  "skullcap herb 200 mg, milky oat seed extract 200 mg",
  "Two nerve-calming herbs for patients who hold tension in the jaw, neck and breathing. Taken between meals, they "
  "do not cause drowsiness at daytime doses.",
  "7,8,13,16,18,169,177,188,191", "4")
P("Gentian Bitters Drops", F, "liquid", 1, (1, 3), "meals", (50, 100),
  "Gentian and orange peel bitters to wake up appetite and digestion.",
  "gentian root, orange peel and ginger (1:5 in alcohol and water) 1 mL",
  "Bitter taste triggers saliva, stomach acid and bile before food arrives. One dropperful in a little water ten minutes "
  "before meals suits a poor appetite, heavy meals and a dry mouth.",
  "2,9,10,20,73,77,98,100,103,180", "101", serving="dropperful (1 mL)", default=100,
  alert="Not for patients with active stomach ulcers or heartburn that is worse with bitter foods. Contains "
        "alcohol.")
P("Ginger Root 550", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Ginger root for a settled stomach and warm circulation.",
  "ginger root 550 mg",
  "Ginger settles nausea, eases gas and warms the hands and feet. Suits motion sickness, morning queasiness and "
  "slow digestion.",
  "9,20,28,35,60,83,93,102,105", "72")
P("Nettle Leaf", F, "capsule", 1, (2, 2), "meals", (120, 240),
  "Freeze-dried nettle leaf for seasonal comfort and minerals.",
  "freeze-dried nettle leaf 450 mg",
  "Freeze-dried nettle leaf supports comfort through the pollen season and is rich in minerals. Suits sneezing, "
  "itchy skin, watery eyes and achy joints.",
  "24,25,26,35,37,39,40,167,178", "36")
P("Elderflower & Eyebright", F, "capsule", 1, (1, 3), "between", (90, 180),
  "Elderflower and eyebright for a clear nose and comfortable eyes.",
  "elderflower 200 mg, eyebright herb 150 mg, plantain leaf 100 mg",
  "A traditional combination for a stuffy or runny nose, watery eyes and a tickly throat.",
  "24,25,36,39,182,190", "167")
P("Rosemary & Green Tea Lift", F, "capsule", 1, (1, 2), "morning", (60, 120),
  "Rosemary and green tea to lift a slow, heavy start.",
  "rosemary leaf extract 200 mg, green tea leaf extract 150 mg (caffeine 15 mg), ginger 50 mg",
  "Warming, stimulating herbs for the patient who is drowsy after meals, heavy-headed on waking and light-headed "
  "in warm rooms.",
  "22,23,29,30,33,41,126", "48,130",
  alert="Contains a small amount of natural caffeine; take before 2 p.m.")
P("Thyme & Mullein Leaf", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Thyme and mullein for clear airways.",
  "thyme leaf 200 mg, mullein leaf 200 mg, licorice-free marshmallow root 100 mg",
  "Supports the clearing of mucus from the throat and chest and comfortable breathing through the damp months.",
  "24,36,39,163", "32")
P("Marshmallow & Slippery Elm Powder", F, "powder", 1, (1, 2), "between", (30, 60),
  "Marshmallow root and slippery elm to coat and soothe the gut.",
  "marshmallow root 2 g, slippery elm bark 2 g",
  "Both herbs turn into a soft gel in water that coats the lining from throat to bowel. Stir one scoop into warm "
  "water between meals.",
  "1,27,31,32,97,99,106", "36,103", serving="level scoop (4 g)", default=60,
  alert="Take other medicines at least one hour before or two hours after; the gel can slow their uptake.")
P("Cinnamon & Cardamom Digest", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Warming spices for slow, damp digestion.",
  "cinnamon bark 200 mg, cardamom seed 150 mg, ginger root 100 mg, black pepper 5 mg",
  "Warming digestive spices for the patient who salivates freely, gags easily and craves sour foods. They also "
  "support steady blood sugar after meals.",
  "21,22,28,32,38,42,102", "45")
P("Gymnema Leaf 400", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Gymnema leaf to quiet a sweet tooth.",
  "gymnema leaf extract (25% gymnemic acids) 400 mg",
  "Gymnema briefly dulls the taste of sweetness and supports the pancreas in normal sugar handling. Helpful for "
  "strong cravings, including before the period.",
  "42,44,53,55", "49",
  alert="Patients on medicine that lowers blood sugar should check their readings more often when starting.")
P("Cinnamon Bark Extract", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Water-extracted cinnamon for steady energy after meals.",
  "cinnamon bark water extract 250 mg",
  "A water extract that keeps the beneficial compounds of cinnamon and leaves most of the coumarin behind. "
  "Supports steady energy after meals and a steadier appetite.",
  "42,45,46,47,49,52", "142")
P("Bitter Melon & Fenugreek", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Bitter melon and fenugreek for balanced sugar handling.",
  "bitter melon fruit extract 250 mg, fenugreek seed 250 mg",
  "Two traditional food herbs for sugar balance. Fenugreek fiber slows the release of sugar from a meal and bitter "
  "melon supports its uptake into cells.",
  "43,48,50,53", "47",
  alert="Not during pregnancy. Monitor blood sugar if glucose-lowering medicine is taken. Not for patients allergic "
        "to peanuts or chickpeas.")
P("Berberine Balance", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Berberine with milk thistle for sugar and weight balance.",
  "berberine (from barberry root) 300 mg, milk thistle seed extract 50 mg",
  "Berberine supports normal glucose and fat metabolism and a healthy waistline. Taken with each meal.",
  "42,46,49,52,55,114,143,154", "53",
  alert="Not during pregnancy or breastfeeding. Berberine changes how the liver handles many medicines; check with "
        "the prescriber first, especially with glucose-lowering, blood-thinning or transplant medicine.")
P("Hawthorn Berry & Leaf", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Hawthorn berry, leaf and flower for heart muscle and circulation.",
  "hawthorn leaf and flower extract 250 mg, hawthorn berry 200 mg",
  "Hawthorn is the traditional heart herb. It supports the tone of the heart muscle, a regular rhythm and good "
  "blood flow through the coronary vessels.",
  "5,58", "60",
  alert="Patients who take heart or blood pressure medicine must clear this with the prescriber; hawthorn can add "
        "to their effect. New chest discomfort or breathlessness needs medical assessment first.")
P("Ginkgo Leaf 120", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Ginkgo leaf for circulation to the head, hands and feet.",
  "ginkgo leaf extract (24% flavone glycosides) 120 mg",
  "Ginkgo supports blood flow in the smallest vessels, especially to the brain, ears, hands and feet. Allow six to "
  "eight weeks.",
  "65,66,67,72,144,146,187", "223",
  alert="Not with blood-thinning medicine or aspirin, and stop two weeks before surgery.")
P("Aged Garlic Extract", F, "tablet", 1, (1, 2), "meals", (90, 180),
  "Odor-free aged garlic for heart, blood vessels and immunity.",
  "aged garlic extract 600 mg",
  "Aged garlic supports normal blood pressure and blood fats, flexible blood vessels and immune defenses, without "
  "the odor of fresh garlic.",
  "63,65,70", "60",
  alert="Can add to the effect of blood-thinning medicine; stop one week before surgery.")
P("Horse Chestnut & Butcher's Broom", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Horse chestnut seed and butcher's broom for tired legs and visible veins.",
  "horse chestnut seed extract (20% aescin) 250 mg, butcher's broom root 150 mg",
  "These herbs support the tone of vein walls and the return of blood from the legs. Suits heavy, puffy legs, "
  "visible veins and hemorrhoids.",
  "63,87,152", "62",
  alert="Not during pregnancy or with blood-thinning medicine. Never use the raw seed.")
P("Bilberry Fruit", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Bilberry for the eyes and small blood vessels.",
  "bilberry fruit extract (25% anthocyanins) 160 mg",
  "Bilberry supports the small blood vessels of the eyes and skin and the eyes' adjustment to light and "
  "darkness.",
  "17,62,63,70,162,182,190", "72")
P("Cayenne & Ginger Warming", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Cayenne and ginger to warm cold hands and feet.",
  "cayenne fruit 100 mg, ginger root 200 mg, cinnamon bark 100 mg",
  "A warming circulatory blend for cold extremities, chilly damp days and a low body temperature.",
  "34,60,72,122,136", "6",
  alert="May aggravate heartburn; take with food.")
P("Dandelion Leaf", F, "capsule", 1, (1, 2), "morning", (90, 180),
  "Dandelion leaf, a gentle, potassium-rich water balance herb.",
  "dandelion leaf 500 mg",
  "Dandelion leaf supports the kidneys in releasing excess water while supplying potassium. Suits puffy ankles "
  "and hands and bloating before the period. Take in the morning and at midday.",
  "152,208", "128",
  alert="Not with prescribed diuretics or lithium.")
P("Milk Thistle Seed 250", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Standardized milk thistle to support and protect the liver.",
  "milk thistle seed extract (80% silymarin) 250 mg",
  "Milk thistle is the best-studied liver herb. It supports liver cell renewal and the liver's defense against "
  "alcohol, fumes and other burdens.",
  "73,84,85,86,88,92,95", "80",
  alert="Not for patients allergic to ragweed or daisies.")
P("Dandelion Root & Burdock", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Dandelion root and burdock for bile flow and clear skin.",
  "dandelion root 250 mg, burdock root 200 mg, yellow dock root 50 mg",
  "Bitter roots that support bile flow, regular bowels and clear skin. Suits sluggish bowels, dry skin and "
  "breakouts.",
  "11,74,80,81,88,91,95,96,97,139", "73,77",
  alert="Not for patients with gallstones or a blocked bile duct unless the clinician advises it.")
P("Artichoke Leaf", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Artichoke leaf for comfortable digestion of fats.",
  "artichoke leaf extract 320 mg",
  "Artichoke leaf supports bile production and flow, easing fullness, bloating and queasiness after fatty meals.",
  "74,77,79,81,82", "102",
  alert="Not for patients with gallstones or a blocked bile duct unless the clinician advises it. Not for patients "
        "allergic to daisies.")
P("Turmeric & Black Pepper", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Turmeric with black pepper for joint comfort and liver support.",
  "turmeric root extract (95% curcuminoids) 500 mg, black pepper extract 5 mg",
  "Curcumin supports joint comfort, bile flow and a calm inflammatory response. Black pepper raises its uptake.",
  "35,78,90,95,160,178", "202",
  alert="Not with blood-thinning medicine, or for patients with gallstones, without the clinician's advice.")
P("Schisandra Berry", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Schisandra berry for the liver and for stamina under stress.",
  "schisandra berry extract 300 mg",
  "Schisandra supports the liver's clearing pathways and steady energy under pressure. Suits sensitivity to "
  "alcohol and chemicals and broken sleep in the small hours.",
  "84,85,86,92,161", "130",
  alert="Not during pregnancy. Check with the prescriber if regular medicine is taken; schisandra can change how "
        "some medicines are cleared.")
P("Liver Herbal Complex", F, "capsule", 1, (2, 2), "meals", (120, 240),
  "Milk thistle, dandelion, artichoke, turmeric and schisandra in one liver formula.",
  "milk thistle seed extract 150 mg, dandelion root 100 mg, artichoke leaf 100 mg, turmeric root 75 mg, schisandra "
  "berry 50 mg, beet root 50 mg",
  "A complete herbal liver and gallbladder formula. Start with one capsule a day and add one every three days up "
  "to the full amount.",
  "73,82,84,85,86,88,92", "101,103",
  alert="Not for patients with a blocked bile duct, or during pregnancy.")
P("Herbal Bitters Tincture", F, "liquid", 1, (1, 3), "meals", (50, 100),
  "A blend of bitter herbs taken before meals to prepare digestion.",
  "gentian root, dandelion root, artichoke leaf, angelica root and cardamom (1:5 in alcohol and water) 1 mL",
  "Bitters prime the stomach, liver and gallbladder for a meal. Take in a little water ten minutes before eating.",
  "73,74,77,82,96,98,100", "2", serving="dropperful (1 mL)", default=100,
  alert="Contains alcohol. Not for patients with active stomach ulcers.")
P("DGL Licorice Chewable", F, "chewable", 1, (1, 3), "meals", (90, 180),
  "Deglycyrrhizinated licorice chewable to soothe the stomach lining.",
  "deglycyrrhizinated licorice root 380 mg",
  "With the part of licorice that affects blood pressure removed, DGL supports the protective mucus of the stomach "
  "and gullet. Chew before meals.",
  "1,10,99,103,106", "105")
P("Peppermint Oil Softgel", F, "softgel", 0, (1, 2), "meals", (60, 120),
  "Enteric-coated peppermint oil for a calm, comfortable gut.",
  "peppermint oil 180 mg (enteric-coated)",
  "Released in the small intestine, peppermint oil relaxes the gut wall and eases gas and bloating.",
  "27,97,102,105", "83",
  alert="Can worsen heartburn; swallow whole, do not chew.", nonveg="gelatin softgel")
P("Fennel & Anise Seed", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Fennel and anise seed to ease gas and bloating.",
  "fennel seed 250 mg, anise seed 150 mg, caraway seed 100 mg",
  "Carminative seeds that relax the gut and release trapped gas. Take with meals.",
  "21,32,100,101,102,105", "28")
P("Papaya & Pineapple Enzyme Chew", F, "chewable", 1, (1, 3), "meals", (90, 180),
  "Papain and bromelain fruit enzymes in a chewable tablet.",
  "papaya fruit (papain) 100 mg, pineapple stem (bromelain) 100 mg, peppermint leaf 25 mg",
  "Fruit enzymes that support the digestion of protein. Chew one tablet after each meal.",
  "100,101,102,105", "74",
  alert="Not for patients allergic to papaya, pineapple or latex.")
P("Bugleweed & Lemon Balm", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Bugleweed and lemon balm for a body that runs warm and restless.",
  "bugleweed herb 200 mg, lemon balm leaf 200 mg, motherwort herb 100 mg",
  "A traditional calming blend for heat intolerance, a fast pulse and inner trembling. Used alongside medical "
  "care.",
  "107,112,115,117,118,121", "5",
  alert="Not for patients with an underactive thyroid, on thyroid medicine, or during pregnancy or breastfeeding. "
        "Thyroid symptoms need medical testing; use only under the clinician's supervision.")
P("Motherwort Herb", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Motherwort to calm a fluttering heart and a restless mind.",
  "motherwort herb 400 mg",
  "Motherwort is a calming herb for palpitations that come with tension, restlessness and warm flushes.",
  "58,109,111,116,120", "204",
  alert="Not during pregnancy. Check with the prescriber if heart or blood-thinning medicine is taken.")
P("Kelp & Bladderwrack", F, "tablet", 1, (1, 1), "meals", (90, 180),
  "Sea vegetables as a natural source of iodine for the thyroid.",
  "kelp and bladderwrack 500 mg providing iodine 150 mcg",
  "Iodine is the key mineral of thyroid hormone. These sea vegetables supply it with trace minerals from the sea. "
  "Tested for heavy metals.",
  "124,125,127,129,130,131,135", "49",
  alert="Natural iodine source. Not for patients with an overactive thyroid, thyroid nodules or autoimmune "
        "thyroid disease, or on thyroid medicine, unless the prescriber agrees.")
P("Guggul Resin Extract", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Guggul resin for a slow metabolism.",
  "guggul resin extract (2.5% guggulsterones) 500 mg",
  "A traditional resin that supports thyroid activity, fat metabolism and healthy blood fats.",
  "122,123,126,128,132,133", "49",
  alert="Not during pregnancy. Check with the prescriber if thyroid, blood-thinning or cholesterol medicine is "
        "taken.")
P("Endocrine Harmony Herbs", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Ashwagandha, shatavari, rehmannia and gotu kola for a glandular system that runs too fast.",
  "ashwagandha root 150 mg, shatavari root 150 mg, rehmannia root 100 mg, gotu kola herb 100 mg",
  "A calming, balancing formula for the patient who runs on high energy with little sleep, flushes easily and "
  "gathers weight at the middle.",
  "140,151,153", "156",
  alert="Not during pregnancy. Check with the prescriber if thyroid or sedative medicine is taken.")
P("Maca Root 500", F, "capsule", 1, (2, 1), "meals", (60, 120),
  "Gelatinized maca root for energy, drive and hormonal balance.",
  "gelatinized maca root 500 mg",
  "Maca is a root vegetable of the high Andes. It supports energy, stamina and drive in both men and women, and "
  "comfort in midlife.",
  "142,143,149,204,207,211,219,220,221,224", "148")
P("Gotu Kola Leaf", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Gotu kola for clear thinking and healthy veins.",
  "gotu kola leaf extract 250 mg",
  "Gotu kola supports memory, calm focus and the connective tissue of veins and skin.",
  "63,144,146,187", "70",
  alert="Not during pregnancy or with liver conditions.")
P("Korean Ginseng Root", F, "capsule", 1, (1, 1), "meals", (60, 120),
  "Red ginseng root for stamina and vitality.",
  "Korean red ginseng root extract (7% ginsenosides) 400 mg",
  "Ginseng supports physical and mental stamina, recovery from illness and male vitality. Take with breakfast; "
  "use in courses of up to three months.",
  "145,147,148,157,166,219,223", "221",
  alert="Not with blood pressure, blood sugar, blood-thinning or antidepressant medicine without the prescriber's "
        "approval. Take in the morning.")
P("Rhodiola Root", F, "capsule", 1, (1, 2), "morning", (60, 120),
  "Rhodiola for energy and focus under stress.",
  "rhodiola root extract (3% rosavins) 250 mg",
  "Rhodiola supports mental energy, mood and resilience during long, demanding periods. Take in the first half of "
  "the day.",
  "157,161,172,187", "130",
  alert="Not for patients with bipolar mood disorder.")
P("Magnolia & Phellodendron Bark", F, "capsule", 1, (1, 2), "evening", (60, 120),
  "Magnolia and phellodendron bark to ease evening tension and stress eating.",
  "magnolia bark extract 125 mg, phellodendron bark extract 125 mg",
  "Supports a calmer evening, fewer stress-driven cravings and a healthier waistline.",
  "4,151,154,156", "42",
  alert="May cause drowsiness; not with sedatives or during pregnancy.")
P("Reishi Mushroom", F, "capsule", 1, (1, 2), "evening", (60, 120),
  "Reishi mushroom for calm and immune balance.",
  "reishi fruiting body extract 500 mg",
  "Reishi is a calming mushroom that supports restful sleep and balanced immune responses.",
  "3,14,163,165,167", "26",
  alert="Not with blood-thinning medicine or before surgery.")
P("Licorice Root Adrenal Drops", F, "liquid", 1, (1, 2), "morning", (50, 100),
  "Licorice root to support energy and blood pressure on the low side.",
  "licorice root (1:2 in glycerin and water) 1 mL",
  "Licorice slows the breakdown of the body's own stress hormone, so it suits patients who are worn out, crave salt "
  "and feel dizzy on standing. Short courses only.",
  "157,158,159,164,166,170", "171", serving="dropperful (1 mL)",
  alert="Raises blood pressure and lowers potassium. Not for patients with high blood pressure, heart, liver or "
        "kidney disease, during pregnancy, or with diuretics or heart medicine. Review after eight weeks.")
P("Eleuthero Root", F, "capsule", 1, (1, 2), "morning", (60, 120),
  "Eleuthero root for steady energy and endurance.",
  "eleuthero root extract 400 mg",
  "Eleuthero supports endurance and recovery and the body's adaptation to demands. Take in the morning and at "
  "lunch.",
  "157,161,162,168,169,171,172", "148",
  alert="Check with the prescriber if blood pressure or blood-thinning medicine is taken.")
P("Adrenal Herbal Complex", F, "capsule", 1, (1, 3), "morning", (90, 180),
  "Eleuthero, rhodiola, ashwagandha and licorice for adrenal resilience.",
  "eleuthero root 150 mg, rhodiola root 100 mg, ashwagandha root 100 mg, licorice root 50 mg, schisandra berry "
  "50 mg",
  "A complete formula for the patient who is exhausted, slow to recover from stress and dizzy on standing. Take in "
  "the first half of the day.",
  "157,158,159,161,164,166,170,171", "46",
  alert="Contains licorice root. Not for patients with high blood pressure or during pregnancy.")
P("Astragalus Root", F, "capsule", 1, (1, 2), "meals", (90, 180),
  "Astragalus for immune strength and recovery.",
  "astragalus root extract 500 mg",
  "Astragalus supports immune defenses and stamina, especially for patients who catch every cold going and are "
  "slow to recover.",
  "145,163,167,170", "168",
  alert="Not with immune-suppressing medicine.")
P("Whole Food B Complex", F, "tablet", 1, (1, 2), "morning", (60, 120),
  "B vitamins grown on organic sprouts and nutritional yeast.",
  "cultured B vitamins from organic quinoa sprouts and nutritional yeast: vitamin B1 10 mg, vitamin B2 10 mg, "
  "niacin (as niacinamide) 20 mg, vitamin B6 5 mg, folate 100 mcg, vitamin B12 50 mcg, biotin 100 mcg, pantothenic "
  "acid 20 mg",
  "A gentle food-grown B complex for patients who do not tolerate high-potency vitamins. Taken with breakfast and "
  "lunch.",
  "173,174,175,176,179,183,188,189,191,196,199", "9,22,46")
P("Spirulina & Chlorella", F, "tablet", 1, (3, 2), "meals", (180, 360),
  "Green algae rich in chlorophyll, iron and protein.",
  "spirulina 250 mg, broken-cell chlorella 250 mg",
  "Nutrient-dense green algae supply iron, plant protein and chlorophyll. Tested for purity.",
  "54,104,134,180,186,189,197", "131",
  alert="Not for patients with phenylketonuria or on immune-suppressing medicine.")
P("Bacopa Leaf", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Bacopa for memory and calm focus.",
  "bacopa leaf extract (20% bacosides) 300 mg",
  "Bacopa supports memory, learning and a calm mind. Allow eight weeks for the full effect. Take with food.",
  "144,177,187,195", "130",
  alert="Check with the prescriber if thyroid medicine is taken.")
P("Lion's Mane Mushroom", F, "capsule", 1, (1, 2), "morning", (60, 120),
  "Lion's mane mushroom for nerves, memory and focus.",
  "lion's mane fruiting body extract 500 mg",
  "Lion's mane supports nerve cell health, memory and focus.",
  "67,176,181,187", "144",
  alert="Not for patients allergic to mushrooms.")
P("Saffron & Lemon Balm", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Saffron and lemon balm for a bright, steady mood.",
  "saffron stigma extract 15 mg, lemon balm leaf extract 150 mg",
  "Saffron supports a positive mood and lemon balm a calm mind. Suits low mood, mood swings and irritability, "
  "including before the period.",
  "177,179,188,203", "135",
  alert="Not during pregnancy. Check with the prescriber if antidepressant medicine is taken.")
P("Nettle & Alfalfa Minerals", F, "tablet", 1, (2, 2), "meals", (120, 240),
  "Nettle, alfalfa and oat straw as a whole-herb mineral source.",
  "nettle leaf 200 mg, alfalfa leaf 200 mg, oat straw 100 mg, horsetail herb 50 mg",
  "Mineral-rich herbs for hair, nails, muscles and energy.",
  "104,119,174,175,184,185,189,199", "168",
  alert="Contains vitamin K from alfalfa; patients on warfarin should check with the prescriber.")
P("Nutritional Yeast Flakes", F, "powder", 1, (1, 1), "meals", (30,),
  "Savoury yeast flakes fortified with B vitamins, for the table.",
  "inactive nutritional yeast 10 g providing vitamin B1 5 mg, vitamin B2 5 mg, niacin (as niacinamide) 20 mg, "
  "vitamin B6 5 mg, "
  "vitamin B12 10 mcg, protein 5 g",
  "A cheesy-tasting food supplement that adds B vitamins and protein to vegetarian meals. Sprinkle one scoop over "
  "food once a day.",
  "173,174,175,180,182,183,190,191,196", "98", serving="level scoop (10 g)",
  alert="Not for patients with a yeast allergy.")
P("Chaste Tree Berry", F, "capsule", 1, (1, 1), "arising", (90, 180),
  "Chaste tree berry for a regular, comfortable cycle.",
  "chaste tree berry extract 225 mg",
  "Chaste tree works through the pituitary gland to support the second half of the cycle. Take upon arising; "
  "allow three cycles.",
  "201,202,208,209", "203",
  alert="Not with hormonal contraceptives, hormone therapy, fertility medicine or dopamine-related medicine, and "
        "not during pregnancy.")
P("Black Cohosh Root", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Black cohosh for hot flashes and night sweats.",
  "black cohosh root extract 40 mg",
  "Black cohosh is the leading herb for comfort through menopause, especially flushes and night sweats.",
  "204,205,207,209", "203",
  alert="Stop and tell the clinician at once if dark urine, yellowing skin or unusual tiredness appears. Not "
        "during pregnancy or with liver conditions.")
P("Red Clover Blossom", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Red clover isoflavones for midlife comfort.",
  "red clover blossom extract (8% isoflavones) 500 mg",
  "Red clover supplies plant isoflavones that support comfort and bone health in midlife.",
  "202,204,205,207", "209",
  alert="Not with blood-thinning medicine, during pregnancy, or with a history of hormone-sensitive conditions.")
P("Cramp Bark & Ginger", F, "capsule", 1, (1, 3), "meals", (90, 180),
  "Cramp bark and ginger for period comfort.",
  "cramp bark 300 mg, ginger root 150 mg, wild yam root 100 mg",
  "A relaxing blend for the cramps of the first days of the period and for muscle cramps in general.",
  "160,184,200,209", "7")
P("Evening Primrose Oil 1000", F, "softgel", 0, (1, 2), "meals", (90, 180),
  "Cold-pressed evening primrose oil rich in GLA.",
  "evening primrose oil 1,000 mg providing GLA 90 mg, vitamin E 10 IU",
  "GLA supports skin moisture and comfort before the period, including breast tenderness.",
  "26,80,124,202,203,207,208", "35",
  alert="Check with the prescriber if seizure or blood-thinning medicine is taken.", nonveg="gelatin softgel")
P("Shatavari Root", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Shatavari, the nourishing herb for women.",
  "shatavari root extract 500 mg",
  "Shatavari supports moisture of the tissues, calm and comfort through every stage of a woman's life.",
  "204,205,207,211", "200")
P("Women's Herbal Balance", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Chaste tree, shatavari, cramp bark and lady's mantle for the monthly cycle and midlife.",
  "chaste tree berry 100 mg, shatavari root 150 mg, cramp bark 100 mg, lady's mantle herb 100 mg, ginger 50 mg",
  "A balanced herbal formula for women's comfort across the whole cycle and into midlife.",
  "200,201,203,209", "204",
  alert="Contains chaste tree. Not with hormonal contraceptives or during pregnancy.")
P("Yarrow & Shepherd's Purse", F, "liquid", 1, (1, 3), "meals", (50, 100),
  "Yarrow and shepherd's purse, astringent herbs for heavy flow.",
  "yarrow herb and shepherd's purse herb (1:3 in alcohol and water) 1 mL",
  "Traditional astringent herbs for the days of the period, used for cramping and, once a medical check has been "
  "made, for heavy flow. Take in a little water with meals during the period.",
  "200", "201", serving="dropperful (1 mL)", default=100,
  alert="Heavy or between-period bleeding needs a medical check first. Not during pregnancy or with "
        "blood-thinning medicine; not for patients allergic to daisies.")
P("Saw Palmetto Berry 320", F, "softgel", 0, (1, 1), "supper", (60, 120),
  "Saw palmetto berry extract for prostate comfort.",
  "saw palmetto berry extract (85% fatty acids) 320 mg",
  "Saw palmetto supports normal urine flow and fewer night-time trips to the toilet. Take with supper.",
  "215,216", "213", nonveg="gelatin softgel",
  alert="Changes in urination need a medical check first. Not with hormone medicine.")
P("Nettle Root & Pygeum", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Nettle root and pygeum bark for easy urine flow.",
  "nettle root extract 250 mg, pygeum bark extract 50 mg",
  "Two herbs traditionally used together for men's urinary comfort.",
  "213,215,222", "216")
P("Pumpkin Seed Oil", F, "softgel", 0, (1, 2), "meals", (100, 200),
  "Cold-pressed pumpkin seed oil for bladder comfort.",
  "pumpkin seed oil 1,000 mg",
  "Pumpkin seed oil supports bladder tone and comfort, with fewer urgent trips.",
  "210,213,216", "215", nonveg="gelatin softgel")
P("Tribulus Fruit", F, "capsule", 1, (1, 2), "meals", (60, 120),
  "Tribulus fruit for male drive and vitality.",
  "tribulus fruit extract 500 mg",
  "Tribulus is a traditional vitality herb for drive, stamina and muscle tone.",
  "220,221,224", "219",
  alert="Not during pregnancy. Check with the prescriber if blood pressure or blood sugar medicine is taken.")
P("Men's Herbal Vitality", F, "capsule", 1, (1, 2), "morning", (60, 120),
  "Maca, ginseng, tribulus and saw palmetto for men's health.",
  "maca root 200 mg, Korean ginseng root 100 mg, tribulus fruit 100 mg, saw palmetto berry 100 mg, nettle root 50 mg",
  "A complete herbal formula for men covering urinary comfort, drive and stamina.",
  "221,223,224", "219",
  alert="Contains ginseng. Check with the prescriber if blood pressure, blood sugar or blood-thinning medicine is "
        "taken.")

# ----------------------------------------------------------------------------- protocols

PROTOCOLS = []


def R(name, vits, hits, comments, alert=None):
    PROTOCOLS.append(dict(name=name, vits=vits, hits=hits, comments=comments, alert=alert))


R("Occasional Heartburn", ["Zinc Carnosine Complex", "DGL Licorice Chewable", "Marshmallow & Slippery Elm Powder"],
  "heartburn acid reflux burning indigestion antacid",
  "Smaller meals, no food in the three hours before bed, and the head of the bed raised. Reintroduce stomach acid "
  "support only once burning has settled.",
  "Heartburn with difficulty swallowing, weight loss, vomiting or black stools needs a medical check first.")
R("Bloating and Gas", ["Full Spectrum Plant Enzymes", "Fennel & Anise Seed", "Probiotic 12-Strain"],
  "bloating bloated gas wind flatulence distension IBS irritable bowel tummy ache",
  "Eat slowly and chew well. A food diary for two weeks often shows the trigger foods.")
R("Low Stomach Acid", ["Betaine HCl with Pepsin", "Gentian Bitters Drops", "Zinc Picolinate 15"],
  "low acid protein digestion heavy meat indigestion over 40",
  "Build the Betaine HCl with Pepsin dose up one capsule at a time with the main meal until a mild warmth is felt, "
  "then go back one.",
  "Not with anti-inflammatory painkillers or a history of stomach ulcers.")
R("Fatty Food Intolerance", ["Bile Salts Digestive Aid", "Artichoke Leaf", "Beet & Choline Liver Complex"],
  "fat fatty food greasy nausea gallbladder bile",
  "Favour olive oil over fried and hard fats. Take the bile support with every meal that contains fat.")
R("After Gallbladder Removal", ["Bile Salts Digestive Aid", "Phosphatidylcholine 1200", "Liver Herbal Complex"],
  "gallbladder removed cholecystectomy bile fat digestion",
  "Several small meals a day are easier than three large ones.")
R("Occasional Constipation", ["Colon Fiber Blend", "Magnesium Citrate Drink", "Dandelion Root & Burdock"],
  "constipation constipated bowels hard stools irregular",
  "Raise water intake to eight glasses a day and walk after meals. Increase fiber slowly over two weeks.")
R("Loose Stools", ["Probiotic 12-Strain", "L-Glutamine Powder", "Marshmallow & Slippery Elm Powder"],
  "diarrhoea diarrhea loose stools runs upset stomach urgency IBS irritable bowel",
  "Replace fluids and salts. Look for food triggers such as dairy, wheat or sweeteners.",
  "Loose stools with blood, fever or lasting more than two weeks need a medical check.")
R("Food Sensitivities", ["L-Glutamine Powder", "Quercetin & Bromelain", "Nettle Leaf", "Probiotic 12-Strain"],
  "food sensitivity intolerance reactions elimination",
  "An elimination diet of three weeks followed by reintroduction one food at a time shows the culprits best.")
R("Nausea and Motion Sickness", ["Ginger Root 550", "Vitamin B6 P5P 25"],
  "nausea queasy travel motion car sea sickness",
  "Take ginger an hour before travel. Sit facing forward and keep the eyes on the horizon.")
R("Bad Breath", ["Zinc Picolinate 15", "Probiotic 12-Strain", "Gentian Bitters Drops"],
  "bad breath halitosis tongue coating",
  "Clean the tongue daily. Bad breath often comes from slow digestion rather than the mouth itself.")
R("Liver Support after Alcohol", ["Milk Thistle Seed 250", "NAC 600", "B Complex 50"],
  "alcohol hangover liver drinking",
  "Supports the liver; it does not make drinking safe. Encourage alcohol-free days each week.")
R("Chemical and Fragrance Sensitivity", ["NAC 600", "Milk Thistle Seed 250", "Schisandra Berry"],
  "chemicals fumes perfume smells sensitivity solvents",
  "Reduce exposure at home: fragrance-free products and good ventilation.")
R("Skin Breakouts", ["Skin Nutrient Complex", "Dandelion Root & Burdock", "Zinc Picolinate 15"],
  "acne spots breakouts pimples skin",
  "Reduce sugar and dairy for a month. Allow two to three months; skin renews slowly.")
R("Dry, Itchy Skin", ["Omega-3 Fish Oil 1000", "Evening Primrose Oil 1000", "Skin Nutrient Complex"],
  "dry skin itchy eczema flaky",
  "Short, lukewarm showers and a fragrance-free moisturiser on damp skin.")
R("Seasonal Allergies", ["Quercetin & Bromelain", "Nettle Leaf", "Buffered Vitamin C 500"],
  "hay fever allergy pollen sneezing runny nose itchy eyes",
  "Start four weeks before the usual season and continue through it.")
R("Sinus Congestion", ["NAC 600", "Elderflower & Eyebright", "Thyme & Mullein Leaf"],
  "sinus congestion blocked nose mucus catarrh",
  "Steam inhalation and a saline rinse morning and evening help the herbs work.")
R("Frequent Colds", ["Buffered Vitamin C 500", "Vitamin D3 2000", "Astragalus Root", "Zinc Picolinate 15"],
  "colds immune infections flu winter",
  "Use astragalus between colds rather than during a fever. Check vitamin D status in winter.")
R("Stress and Tension", ["Magnesium Glycinate 120", "Stress B Complex", "Ashwagandha Root 500"],
  "stress stressed tension pressure overwhelmed worry",
  "Ten minutes of slow breathing twice a day. Limit caffeine to the morning.")
R("Anxious Feelings", ["Evening Amino Calm", "Passionflower & Lemon Balm", "Magnesium Glycinate 120"],
  "anxiety anxious nervous worry worried panic",
  "Regular meals keep blood sugar and mood steadier.",
  "Severe or persistent anxiety needs the patient's doctor; do not stop prescribed medicine.")
R("Trouble Falling Asleep", ["Valerian Night Blend", "Magnesium Glycinate 120", "Evening Amino Calm"],
  "insomnia trouble sleeping can't sleep sleepless falling asleep racing mind",
  "Same bedtime each night, no screens in the last hour, and a cool, dark bedroom.")
R("Waking in the Night", ["Phosphatidylserine 100", "Lipotropic Factors", "Reishi Mushroom"],
  "waking at night 3am early waking trouble sleeping broken sleep",
  "A small protein snack before bed helps when waking comes with hunger. Waking between 1 and 3 a.m. often "
  "responds to liver support.")
R("Afternoon Energy Slump", ["Glucose Balance Complex", "Pea & Rice Protein Shake", "Cinnamon Bark Extract"],
  "tired afternoon slump energy dip after lunch",
  "Protein at every meal and a mid-afternoon snack of nuts or seeds.")
R("Morning Fatigue", ["Adrenal Nutrient Complex", "L-Tyrosine 500", "Rosemary & Green Tea Lift"],
  "tired in the morning can't get going slow start heavy head fatigue",
  "Daylight on waking and a protein breakfast set the body clock.")
R("Burnout and Exhaustion", ["Adrenal Nutrient Complex", "Adrenal Herbal Complex", "Magnesium Glycinate 120"],
  "burnout exhaustion worn out tired all the time no energy fatigue run down",
  "Recovery takes months, not weeks. Protect sleep and cut back commitments where possible.",
  "Ongoing exhaustion needs blood tests to look for iron, thyroid and other causes.")
R("Sugar Cravings", ["Chromium Picolinate 200", "Gymnema Leaf 400", "Glucose Balance Complex"],
  "sugar cravings sweets chocolate sweet tooth",
  "Gymnema on the tongue before a craving dulls the sweet taste for a while.")
R("Blood Sugar Swings", ["Glucose Balance Complex", "Bitter Melon & Fenugreek", "Pea & Rice Protein Shake"],
  "blood sugar hypoglycemia hypoglycaemia shaky irritable hungry",
  "Never skip breakfast. Eat every three to four hours with protein each time.",
  "Patients on glucose-lowering medicine should monitor readings closely; doses may need review by the "
  "prescriber.")
R("Weight around the Middle", ["Berberine Balance", "Chromium Picolinate 200", "Phosphatidylserine 100"],
  "weight gain overweight waist belly middle metabolism",
  "Weight at the middle often follows stress and poor sleep as much as diet.",
  "Berberine: not during pregnancy and not with many prescribed medicines without the prescriber's approval.")
R("Healthy Blood Pressure Support", ["Magnesium Taurate", "Aged Garlic Extract", "Omega-3 Fish Oil 1000"],
  "blood pressure high hypertension high blood pressure",
  "Reduce salt, limit alcohol, walk daily. Home readings twice a week help to follow progress.",
  "High readings are the physician's to assess and treat first. Never stop or change prescribed blood pressure "
  "medicine without the prescriber.")
R("Low Blood Pressure and Dizziness", ["Electrolyte Salt Drink", "Adrenal Nutrient Complex",
                                       "Licorice Root Adrenal Drops"],
  "low blood pressure dizzy standing light-headed salt craving",
  "Rise slowly from lying and sitting. Drink plenty of water through the day.",
  "Licorice raises blood pressure: review after eight weeks and not with heart or kidney conditions.")
R("Healthy Cholesterol Levels", ["Omega-3 Fish Oil 1000", "Aged Garlic Extract", "Berberine Balance"],
  "cholesterol blood fats lipids triglycerides",
  "More soluble fiber (oats, beans) and oily fish; less sugar and refined starch.")
R("Heart Muscle Support", ["CoQ10 100 Softgel", "Hawthorn Berry & Leaf", "Magnesium Taurate"],
  "heart stamina breathless palpitations",
  "Gentle daily activity as tolerated.",
  "Chest pain, breathlessness at rest or fainting need urgent medical care. Check all heart medicines with the "
  "prescriber before adding hawthorn or CoQ10.")
R("Heart Flutters", ["Magnesium Taurate", "Motherwort Herb", "Potassium & Magnesium Aspartate"],
  "palpitations flutter skipped beats racing heart",
  "Reduce caffeine and alcohol; note what comes before each episode.",
  "New or frequent palpitations need a medical check, including a heart tracing, before supplements are used.")
R("Cold Hands and Feet", ["Circulation Nutrient Complex", "Ginkgo Leaf 120", "Cayenne & Ginger Warming"],
  "cold hands feet circulation chilblains",
  "Keep the core warm as well as the extremities; move regularly through the day.")
R("Tired, Heavy Legs and Visible Veins", ["Rutin & Citrus Bioflavonoids", "Horse Chestnut & Butcher's Broom"],
  "varicose veins heavy legs spider veins ankles",
  "Raise the legs at the end of the day and avoid standing still for long periods.",
  "Swollen ankles, or one calf swollen and painful, need a medical check before supplements are used.")
R("Easy Bruising", ["Buffered Vitamin C 500", "Rutin & Citrus Bioflavonoids", "Bilberry Fruit"],
  "bruising bruises easily capillaries",
  "Review any blood-thinning medicine and high-dose fish oil or vitamin E.",
  "Unexplained bruising with bleeding gums or nosebleeds needs a blood test.")
R("Muscle Cramps", ["Magnesium Glycinate 120", "Potassium & Magnesium Aspartate", "Cramp Bark & Ginger"],
  "cramps leg cramps night cramps muscles spasms",
  "Stretch the calves before bed and keep well hydrated.")
R("Restless Legs", ["Magnesium Glycinate 120", "Iron Bisglycinate 25", "Vitamin B6 P5P 25"],
  "restless legs night jumpy legs",
  "Ask for iron stores (ferritin) to be checked; low iron is a common background.")
R("Slow Metabolism and Feeling Cold", ["Thyroid Nutrient Complex", "Cayenne & Ginger Warming"],
  "thyroid cold slow metabolism weight gain dry skin",
  "A morning temperature diary for two weeks helps to follow progress.",
  "Ask for a thyroid blood test first; add more iodine or selenium only when it shows a need. Not with thyroid "
  "medicine, or with an autoimmune thyroid condition, unless the prescriber agrees.")
R("Running Hot and Restless", ["Metabolic Calm Formula", "Bugleweed & Lemon Balm", "Magnesium Glycinate 120"],
  "hot restless trembling weight loss fast pulse overactive",
  "Cut back on caffeine and iodine-rich foods such as seaweed.",
  "These symptoms need a medical thyroid check; use herbal support only under supervision.")
R("Memory and Focus", ["Bacopa Leaf", "Ginkgo Leaf 120", "Phosphatidylserine 100", "Methyl B12 1000 Lozenge"],
  "memory poor concentration can't concentrate brain fog forgetful focus",
  "Sleep, exercise and regular meals matter as much as any supplement.",
  "New or worsening confusion needs a medical check first.")
R("Low Mood", ["Saffron & Lemon Balm", "Omega-3 Fish Oil 1000", "Vitamin D3 2000", "Active Folate 400"],
  "low mood down sad gloomy winter blues",
  "Daylight walks and social contact every day.",
  "Low mood lasting two weeks or more needs a physician's assessment; thoughts of self-harm need help today. Check "
  "antidepressant medicine before adding saffron or 5-HTP.")
R("Tingling Hands and Feet", ["Benfotiamine 150", "Alpha Lipoic Acid 300", "Methyl B12 1000 Lozenge"],
  "tingling numbness pins and needles burning feet nerves",
  "Ask for vitamin B12 and blood sugar to be checked.",
  "New numbness or weakness on one side is an emergency.")
R("Sore Tongue and Cracked Lips", ["B Complex 50", "Riboflavin 100", "Methyl B12 1000 Lozenge"],
  "sore tongue cracked lips mouth corners glossitis",
  "Often a sign of low B vitamins; improvement within two to three weeks is usual.")
R("Thinning Hair", ["Biotin & Silica Complex", "Iron Bisglycinate 25", "Thyroid Nutrient Complex"],
  "hair loss thinning hair falling",
  "Ask for iron stores and thyroid to be checked. New growth takes three months to show.")
R("Brittle Nails", ["Biotin & Silica Complex", "Nettle & Alfalfa Minerals", "Zinc Picolinate 15"],
  "nails brittle peeling weak",
  "Nails grow slowly; allow four to six months.")
R("Joint Stiffness", ["Turmeric & Black Pepper", "Omega-3 Fish Oil 1000", "Nettle Leaf"],
  "joint pain aching joints stiff joints sore joints arthritis morning stiffness",
  "Daily gentle movement and a diet rich in vegetables and oily fish.")
R("Tension Headaches", ["Magnesium Glycinate 120", "Riboflavin 100", "Skullcap & Oat Seed"],
  "headache headaches migraine tension head pain neck pain stiff neck",
  "Regular meals, water and screen breaks.",
  "A sudden, severe headache or one with fever, stiff neck or changes in vision needs urgent care.")
R("Period Cramps", ["Cramp Bark & Ginger", "Magnesium Glycinate 120", "Omega-3 Fish Oil 1000"],
  "period pain cramps menstrual",
  "Begin two days before the period is due.")
R("Premenstrual Discomfort", ["Women's Cycle Nutrients", "Chaste Tree Berry", "Vitamin B6 P5P 25"],
  "PMS PMT premenstrual mood swings bloating breast tenderness cravings",
  "Chaste tree takes three cycles to show its full effect.",
  "Chaste tree: not with hormonal contraceptives or during pregnancy.")
R("Hot Flashes and Night Sweats", ["Black Cohosh Root", "Women's Midlife Nutrients", "Red Clover Blossom"],
  "hot flashes hot flushes night sweats menopause the change",
  "Layered clothing, a cool bedroom, less alcohol and spicy food.",
  "Black cohosh: stop at once with dark urine or yellowing skin.")
R("Heavy Periods", ["Iron Bisglycinate 25", "Yarrow & Shepherd's Purse", "Women's Cycle Nutrients"],
  "heavy periods flooding bleeding",
  "Keep a record of pad or tampon changes per day.",
  "Heavy or irregular bleeding needs a medical check first, including a blood count.")
R("Irregular Cycle", ["Chaste Tree Berry", "Women's Herbal Balance", "Women's Cycle Nutrients"],
  "irregular periods cycle missed",
  "A cycle diary for three months shows the pattern.",
  "Rule out pregnancy before starting.")
R("Midlife Dryness", ["Evening Primrose Oil 1000", "Shatavari Root", "Vitamin E Mixed Tocopherols"],
  "vaginal dryness dry skin menopause midlife",
  "Plenty of water and healthy fats in the diet.")
R("Prostate Comfort", ["Men's Prostate Nutrients", "Saw Palmetto Berry 320", "Nettle Root & Pygeum"],
  "prostate weak urine flow dribbling men",
  "Reduce evening fluids and caffeine.",
  "Changes in urination need a medical check (including a PSA test) before supplements are chosen.")
R("Night-time Urination", ["Pumpkin Seed Oil", "Magnesium Glycinate 120"],
  "up at night to pee night urination waking to urinate bladder nocturia",
  "Stop drinks two hours before bed. For men, Saw Palmetto Berry 320 may be added once a medical check has been "
  "made.",
  "Getting up at night to pass urine, above all with a weak stream, thirst or swollen ankles, needs a medical check "
  "first.")
R("Male Vitality", ["Men's Vitality Complex", "Maca Root 500", "Korean Ginseng Root"],
  "male vitality energy drive testosterone stamina",
  "Strength training twice a week and seven to eight hours of sleep.",
  "Ginseng: check with the prescriber if blood pressure or blood sugar medicine is taken.")
R("Low Libido", ["Maca Root 500", "Zinc Picolinate 15"],
  "low libido low sex drive sex drive desire",
  "Stress, poor sleep and some medicines often lie behind a low drive. For men, Men's Herbal Vitality may be "
  "added.")
R("Low Stamina and Muscle Weakness", ["CoQ10 100 Softgel", "L-Carnitine Tartrate 500", "Eleuthero Root"],
  "stamina weak muscles tired exercise endurance",
  "Build activity up gradually; protein within an hour after exercise.")
R("Recovery after Illness", ["Daily Multivitamin & Minerals", "Astragalus Root", "Pea & Rice Protein Shake"],
  "recovery convalescence after illness weak",
  "Rest, warm nourishing food and a gradual return to activity.")
R("Eye Strain and Light Sensitivity", ["Eye Nutrient Complex", "Bilberry Fruit", "Riboflavin 100"],
  "eyes strain light sensitivity glare tired eyes",
  "Screen breaks every twenty minutes: look at something far away for twenty seconds.")
R("Ringing in the Ears", ["Ginkgo Leaf 120", "Circulation Nutrient Complex", "Magnesium Glycinate 120"],
  "tinnitus ringing ears buzzing",
  "Results vary; allow eight weeks.",
  "Ringing in one ear only, or with hearing loss or dizziness, needs a medical check.")
R("Pale and Tired", ["Iron Bisglycinate 25", "Methyl B12 1000 Lozenge", "Active Folate 400"],
  "pale tired anaemia anemia iron low energy",
  "Ask for a blood count and iron stores first.",
  "Iron: only when low stores are confirmed; keep out of the reach of children.")
R("Vegetarian Diet Support", ["Methyl B12 1000 Lozenge", "Nutritional Yeast Flakes", "Spirulina & Chlorella"],
  "vegetarian vegan plant-based B12 diet",
  "Vegetarians need a reliable vitamin B12 source every day.")
R("Healthy Aging", ["Daily Multivitamin & Minerals", "CoQ10 100 Softgel", "Vitamin D3 & K2 Drops"],
  "aging older seniors vitality",
  "Stomach acid and B12 uptake fall with age; consider them in every patient over 60.")
R("Immune Support in Winter", ["Vitamin D3 2000", "Buffered Vitamin C 500", "Reishi Mushroom"],
  "immune winter colds resistance",
  "Begin in autumn and continue until spring.")
R("Salt Cravings and Dizziness on Standing", ["Electrolyte Salt Drink", "Adrenal Herbal Complex"],
  "salt cravings dizzy standing adrenal fatigue",
  "Add a pinch of sea salt to the morning water if blood pressure is on the low side.",
  "Not for patients with high blood pressure or heart or kidney conditions.")
R("Hemorrhoids", ["Colon Fiber Blend", "Horse Chestnut & Butcher's Broom", "Rutin & Citrus Bioflavonoids"],
  "hemorrhoids haemorrhoids piles straining",
  "Soft stools are the first step: fiber, water and no straining.",
  "Bleeding from the bowel always needs a medical check.")
R("Aching Back", ["Magnesium Glycinate 120", "Turmeric & Black Pepper", "Cramp Bark & Ginger"],
  "back pain backache low back ache sore back stiff back",
  "Keep moving gently; long periods of sitting or bed rest slow recovery. Heat on the sore area eases tight muscles.",
  "Back pain with fever, weight loss, numbness in the legs or groin, or loss of bladder or bowel control needs "
  "urgent medical care.")
R("Bladder Comfort", ["Pumpkin Seed Oil", "Probiotic 12-Strain", "Buffered Vitamin C 500"],
  "cystitis bladder infection burning urine stinging leaking urine bladder weakness incontinence",
  "Drink water steadily through the day, and pass urine after sex. Pelvic floor exercises help leaks on coughing.",
  "Burning or stinging on passing urine needs a urine test; with fever, back pain or blood in the urine the patient "
  "should be seen the same day.")
R("Nervous Stomach", ["Chamomile & Fennel Tincture", "Skullcap & Oat Seed", "Stress B Complex"],
  "nervous stomach butterflies knots stress digestion",
  "Sit down to eat and take three slow breaths before the first bite.")


# ----------------------------------------------------------------------------- link rules

# Over- and under-activity groups of one gland: a product supports one direction only.
GLANDS = [("G7a", "G7b"), ("G7c", "G7d"), ("G7e", "G7f")]

# Questions a product must never be linked to because it can make them worse.
HEARTBURN = [1, 99, 106]
SLEEP = [3, 4, 14, 140, 155, 165]
WORSENS = [
    (HEARTBURN, ["Peppermint Oil Softgel", "Papaya & Pineapple Enzyme Chew", "Betaine HCl with Pepsin",
                 "Cider Vinegar Capsules", "Gentian Bitters Drops", "Herbal Bitters Tincture", "Cayenne & Ginger Warming",
                 "Licorice Root Adrenal Drops", "Adrenal Herbal Complex"],
     "relaxes the valve above the stomach, adds acid or irritates a burning lining"),
    ([57, 150, 152], ["Licorice Root Adrenal Drops", "Adrenal Herbal Complex", "Electrolyte Salt Drink"],
     "raises blood pressure and holds water"),
    (SLEEP, ["Rhodiola Root", "Korean Ginseng Root", "Eleuthero Root", "Adrenal Herbal Complex", "Adrenal Nutrient Complex",
             "Rosemary & Green Tea Lift", "L-Tyrosine 500", "Maca Root 500", "Men's Herbal Vitality", "Stress B Complex",
             "Thyroid Nutrient Complex", "Kelp & Bladderwrack", "Guggul Resin Extract"],
     "stimulates"),
    (list(range(107, 122)), ["Thyroid Nutrient Complex", "Kelp & Bladderwrack", "Guggul Resin Extract", "L-Tyrosine 500"],
     "drives the thyroid"),
    ([27, 97, 114], ["Magnesium Citrate Drink"], "loosens the bowels"),
    ([75], ["Turmeric & Black Pepper", "Liver Herbal Complex", "Beet & Choline Liver Complex", "Artichoke Leaf",
            "Dandelion Root & Burdock"],
     "moves bile and can bring on gallstone pain"),
    ([44, 54], ["Bitter Melon & Fenugreek", "Alpha Lipoic Acid 300", "Cinnamon Bark Extract", "Chromium Picolinate 200",
                "Glucose Balance Complex"],
     "lowers blood sugar further"),
    ([58], ["Omega-3 Fish Oil 1000"], "high-dose omega-3 is linked to a raised risk of atrial fibrillation"),
    ([62], ["Omega-3 Fish Oil 1000", "Vitamin E Mixed Tocopherols", "Ginkgo Leaf 120", "Aged Garlic Extract",
            "Turmeric & Black Pepper", "Red Clover Blossom", "Quercetin & Bromelain"],
     "thins the blood"),
]


def sex_worded():
    """Questions outside the two sex ranges whose wording is itself sex-specific."""
    words = {"GF": r"\b(period|cycle|menstrua|vagina|breast|womb)", "GM": r"\b(erection|prostate|testic)"}
    found = {"GF": set(), "GM": set()}
    for number, line in enumerate((HERE.parent / "survey" / "questions.txt").read_text("utf-8").splitlines(), 1):
        for code, pattern in words.items():
            if re.search(pattern, line, re.IGNORECASE):
                found[code].add(number)
    return found


SEX_WORDED = sex_worded()

# ----------------------------------------------------------------------------- nutrient amounts

# Amount per unit (capsule, tablet, scoop, dropperful) of the nutrients that have an adult upper
# intake level, for the combined-dose check. Vitamin A counts preformed retinol only (beta-carotene
# has no upper level); folate from methylfolate is counted with folic acid, to stay on the safe side.
# Nicotinic acid and niacinamide are kept apart: their limits rest on different harms.
NUTRIENT_CODES = ["vitamin_a_ug", "vitamin_d_ug", "vitamin_e_mg", "vitamin_c_mg", "vitamin_b6_mg",
                  "nicotinic_acid_mg", "niacinamide_mg", "folic_acid_ug", "choline_mg", "zinc_mg", "copper_mg",
                  "selenium_ug", "iodine_ug", "iron_mg", "magnesium_mg", "calcium_mg", "phosphorus_mg",
                  "manganese_mg", "boron_mg", "molybdenum_ug"]
NUTRIENT_WORDS = {
    "vitamin_a_ug": [r"vitamin a\b(?! \(as beta-carotene\))"], "vitamin_d_ug": [r"vitamin d3?\b"],
    "vitamin_e_mg": [r"vitamin e\b"], "vitamin_c_mg": [r"vitamin c\b"], "vitamin_b6_mg": [r"vitamin b6\b"],
    "nicotinic_acid_mg": [r"nicotinic acid|niacin\b(?! \(as niacinamide\))"],
    "niacinamide_mg": [r"niacinamide|nicotinamide"], "folic_acid_ug": [r"folate|folic"],
    "choline_mg": [r"\bcholine\b"], "zinc_mg": [r"\bzinc\b"], "copper_mg": [r"\bcopper\b"],
    "selenium_ug": [r"selenium"], "iodine_ug": [r"iodine"], "iron_mg": [r"\biron\b"],
    "magnesium_mg": [r"magnesium"], "calcium_mg": [r"calcium"], "phosphorus_mg": [r"phosphorus"],
    "manganese_mg": [r"manganese"], "boron_mg": [r"\bboron\b"], "molybdenum_ug": [r"molybdenum"],
}
# Named in the contents without an amount that counts towards an upper level.
NUTRIENTS_LEFT_OUT = {
    "Buffered Vitamin C 500": ["calcium_mg", "magnesium_mg"],  # the small mineral part of the ascorbate salts
    "Pantothenic Acid 500": ["calcium_mg"],  # the calcium of calcium pantothenate, about 45 mg
}


def A(iu):  # retinol: 3.33 IU = 1 mcg RAE
    return round(iu * 0.3, 1)


def D(iu):  # 40 IU = 1 mcg
    return round(iu / 40, 1)


def E(iu):  # natural d-alpha-tocopherol: 1 IU = 0.67 mg
    return round(iu * 0.67, 1)


NUTRIENTS = {
    "Calcium Magnesium Citrate": {"calcium_mg": 150, "magnesium_mg": 75, "vitamin_d_ug": D(200)},
    "Magnesium Glycinate 120": {"magnesium_mg": 120},
    "Stress B Complex": {"niacinamide_mg": 50, "vitamin_b6_mg": 5, "folic_acid_ug": 100, "vitamin_c_mg": 100},
    "Zinc Carnosine Complex": {"zinc_mg": 16},
    "Quercetin & Bromelain": {"vitamin_c_mg": 100},
    "Buffered Vitamin C 500": {"vitamin_c_mg": 500},
    "Glucose Balance Complex": {"zinc_mg": 2.5, "magnesium_mg": 10, "manganese_mg": 1},
    "Pea & Rice Protein Shake": {"vitamin_b6_mg": 1},
    "Omega-3 Fish Oil 1000": {"vitamin_e_mg": E(5)},
    "Magnesium Taurate": {"magnesium_mg": 25},
    "Vitamin E Mixed Tocopherols": {"vitamin_e_mg": E(400)},
    "Circulation Nutrient Complex": {"vitamin_e_mg": E(100), "vitamin_c_mg": 100},
    "Potassium & Magnesium Aspartate": {"magnesium_mg": 25},
    "Vitamin D3 & K2 Drops": {"vitamin_d_ug": D(1000)},
    # Choline bitartrate is about 41% choline.
    "Beet & Choline Liver Complex": {"choline_mg": 62},
    "Lipotropic Factors": {"vitamin_b6_mg": 5, "folic_acid_ug": 50, "choline_mg": 100},
    "Daily Multivitamin & Minerals": {"vitamin_d_ug": D(500), "vitamin_e_mg": E(50), "vitamin_c_mg": 150,
                                      "niacinamide_mg": 20, "vitamin_b6_mg": 10, "folic_acid_ug": 100,
                                      "calcium_mg": 100, "magnesium_mg": 25, "zinc_mg": 5, "selenium_ug": 50,
                                      "iodine_ug": 75, "manganese_mg": 1, "copper_mg": 0.5},
    "Endocrine Balance Multi": {"zinc_mg": 2.5, "selenium_ug": 25, "vitamin_e_mg": E(50), "vitamin_b6_mg": 5,
                                "magnesium_mg": 10, "manganese_mg": 1},
    "Metabolic Calm Formula": {"magnesium_mg": 10, "vitamin_b6_mg": 5, "selenium_ug": 25, "vitamin_e_mg": E(30)},
    "Thyroid Nutrient Complex": {"iodine_ug": 75, "selenium_ug": 50, "zinc_mg": 2.5, "vitamin_a_ug": A(1000),
                                 "copper_mg": 0.5},
    "Selenium 200": {"selenium_ug": 200},
    "Iron Bisglycinate 25": {"iron_mg": 25, "vitamin_c_mg": 100},
    "Vitamin D3 2000": {"vitamin_d_ug": D(2000)},
    "Adrenal Nutrient Complex": {"vitamin_c_mg": 100, "vitamin_b6_mg": 5, "magnesium_mg": 10, "zinc_mg": 2.5},
    "Electrolyte Salt Drink": {"magnesium_mg": 30, "vitamin_c_mg": 100},
    "B Complex 50": {"niacinamide_mg": 50, "vitamin_b6_mg": 10, "folic_acid_ug": 100, "choline_mg": 50},
    "Methyl B12 1000 Lozenge": {"folic_acid_ug": 100},
    "Active Folate 400": {"folic_acid_ug": 400},
    "Vitamin B6 P5P 25": {"vitamin_b6_mg": 25, "magnesium_mg": 10},
    "Niacinamide 500": {"niacinamide_mg": 500},
    "Women's Cycle Nutrients": {"vitamin_b6_mg": 5, "magnesium_mg": 10, "zinc_mg": 5, "vitamin_e_mg": E(50),
                                "calcium_mg": 75, "folic_acid_ug": 100},
    "Women's Midlife Nutrients": {"calcium_mg": 250, "magnesium_mg": 50, "vitamin_d_ug": D(500),
                                  "vitamin_e_mg": E(100), "vitamin_b6_mg": 5, "boron_mg": 1.5},
    "Men's Prostate Nutrients": {"zinc_mg": 5, "selenium_ug": 50, "vitamin_e_mg": E(30)},
    "Men's Vitality Complex": {"zinc_mg": 5, "vitamin_d_ug": D(1000), "magnesium_mg": 50, "vitamin_b6_mg": 10,
                               "boron_mg": 3},
    "Zinc Picolinate 15": {"zinc_mg": 15, "copper_mg": 1},
    "Magnesium Citrate Drink": {"magnesium_mg": 150},
    "Skin Nutrient Complex": {"vitamin_a_ug": A(2500), "zinc_mg": 5, "vitamin_c_mg": 100, "vitamin_e_mg": E(30),
                              "selenium_ug": 25},
    "Biotin & Silica Complex": {"zinc_mg": 2.5},
    "Eye Nutrient Complex": {"zinc_mg": 2.5, "vitamin_c_mg": 100},
    "5-HTP 100": {"vitamin_b6_mg": 5},
    "Whole Food B Complex": {"niacinamide_mg": 20, "vitamin_b6_mg": 5, "folic_acid_ug": 100},
    "Nutritional Yeast Flakes": {"niacinamide_mg": 20, "vitamin_b6_mg": 5},
    "Kelp & Bladderwrack": {"iodine_ug": 150},
    "Evening Primrose Oil 1000": {"vitamin_e_mg": E(10)},
}

# ----------------------------------------------------------------------------- building

def tab_sheet_name(name):
    return re.sub(r"[^A-Za-z0-9]", "", name.replace("&", "And").replace("'", "")) + ".pdf"


def parse_numbers(text):
    return [int(x) for x in text.split(",") if x.strip()]


def pipe(numbers):
    return "|" + "|".join(str(n) for n in numbers) + "|"


def group_of(question):
    for code, first, last, title in GROUPS:
        if first <= question <= last:
            return code, title
    raise ValueError(question)


def and_join(words):
    return words[0] if len(words) == 1 else ", ".join(words[:-1]) + " and " + words[-1]


PREGNANCY_CAUTION = "Not during pregnancy or breastfeeding."


def needs_pregnancy_caution(p):
    """Herbs are not shown safe in pregnancy or breastfeeding, and preformed vitamin A harms an unborn child."""
    return p["line"] == PHYTORA or "vitamin_a_ug" in NUTRIENTS.get(p["name"], {})


def with_pregnancy_caution(p):
    alert = p["alert"]
    if not needs_pregnancy_caution(p) or (alert and "pregnan" in alert.lower()):
        return alert
    return f"{alert} {PREGNANCY_CAUTION}" if alert else PREGNANCY_CAUTION


def build_vitamin(p, problems):
    per, times = p["per"], p["times"]
    alert = with_pregnancy_caution(p)
    slots = WHEN[p["when"]].get(times)
    if slots is None:
        problems.append(f"{p['name']}: no schedule for {times} doses '{p['when']}'")
        slots = []
    split = {t: (per if t in slots else 0) for t in TIMES}
    singular, plural = FORMS[p["form"]]
    unit = singular if per == 1 else plural
    links = parse_numbers(p["links"])
    links_s = parse_numbers(p["links_s"])
    for label, lst in (("AnswerLink", links), ("AnswerLinkS", links_s)):
        if lst != sorted(set(lst)):
            problems.append(f"{p['name']}: {label} not sorted or has repeats")
        if any(not 1 <= n <= 224 for n in lst):
            problems.append(f"{p['name']}: {label} outside 1..224")
    if not links or not links_s:
        problems.append(f"{p['name']}: every product needs primary and secondary links")
    if set(links) & set(links_s):
        problems.append(f"{p['name']}: question in both link lists: {sorted(set(links) & set(links_s))}")
    bottles = list(p["bottles"])
    if p["default"] not in bottles:
        problems.append(f"{p['name']}: default bottle not offered")
    if bottles != [0]:
        days = p["default"] / (per * times)
        if not 14 <= days <= 120:
            problems.append(f"{p['name']}: default bottle lasts {days:g} days")
    else:
        problems.append(f"{p['name']}: no unit count, so refill dates cannot be worked out")
    if (p["veg"] == 0) != (p["nonveg"] is not None):
        problems.append(f"{p['name']}: vegetarian flag and reason disagree")

    serving = p["serving"] or singular
    groups = []
    for q in links:
        title = group_of(q)[1]
        if title not in groups:
            groups.append(title)
    meal_times = [TIME_WORDS[t] for t in TIMES if t in slots and t not in ("UA", "BS")]
    when = (["upon arising"] if "UA" in slots else []) + (["at " + and_join(meal_times)] if meal_times else [])
    when += ["before sleep"] if "BS" in slots else []
    times_text = and_join(when).removesuffix(".")
    crg = [
        f"Each {serving} provides: {p['comp']}.",
        p["about"],
        f"Suggested use: {per} {unit} {times_text}.",
        "Survey groups: " + "; ".join(groups) + ".",
        "Vegetarian formula." if p["veg"] else f"Not vegetarian ({p['nonveg']}).",
        f"{'Container' if p['form'] in MEASURED else 'Bottle'} sizes: {' or '.join(str(b) for b in bottles)} {plural}.",
    ]
    record = {
        "Vit": p["name"],
        "VitDesc": p["desc"],
        "AnswerLink": pipe(links),
        "AnswerLinkS": pipe(links_s),
        "VitsperDay": per,
        "NumberperDay": times,
        # The dosage screen keeps "Take <n>" and "<unit>(s) <n>" in step with its spin boxes.
        "VitSugestions": f"Take {per} {singular if p['form'] in MEASURED else 'supplement'}(s) {times} times per day.",
        "TabSheetName": tab_sheet_name(p["name"]),
        "Alert": 1 if alert else 0,
        "Vegetarian": p["veg"],
        "SupType": p["line"],
        "SupBotQuans": pipe(bottles),
        "DefBotQuan": p["default"],
        "CRGInfo": crg,
    }
    record.update(split)
    if alert:
        record["AlertText"] = alert
    return record


def read_warning_signs(problems):
    """Questions that call for a physician; no product may be linked to them."""
    signs = set()
    for number, line in enumerate((HERE.parent / "survey" / "warning-signs.txt").read_text("utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        question, _, rest = line.partition("|")
        text, _, lowest = rest.partition("|")
        if (not question.isdigit() or not 1 <= int(question) <= 224 or not text.strip()
                or lowest not in ("", "1", "2", "3")):
            problems.append(f"warning-signs.txt line {number}: '{line}'")
            continue
        signs.add(int(question))
    return signs


def group_range(code):
    return next((first, last) for c, first, last, _ in GROUPS if c == code)


def check_links(p, warning, problems):
    name = p["name"]
    both = set(parse_numbers(p["links"])) | set(parse_numbers(p["links_s"]))
    if both & warning:
        problems.append(f"{name}: linked to warning signs {sorted(both & warning)}")
    for code, first, last, _ in GROUPS:
        # Against the questions a product may be linked to: a catch-all product tops every list.
        size = sum(1 for q in range(first, last + 1) if q not in warning)
        inside = [q for q in both if first <= q <= last]
        if 2 * len(inside) > size:
            problems.append(f"{name}: linked to {len(inside)} of the {size} linkable questions of {code}")
    for over, under in GLANDS:
        lo1, hi1 = group_range(over)
        lo2, hi2 = group_range(under)
        if any(lo1 <= q <= hi1 for q in both) and any(lo2 <= q <= hi2 for q in both):
            problems.append(f"{name}: linked to both {over} and {under}")
    sex = sex_of(p)
    if sex:
        first, last = group_range(sex)
        stray = sorted(q for q in both if not first <= q <= last and q not in SEX_WORDED[sex])
        if stray:
            problems.append(f"{name}: a {sex} product linked to {stray}")
    for questions, products, why in WORSENS:
        if name in products and both & set(questions):
            problems.append(f"{name}: linked to {sorted(both & set(questions))}, which it can worsen ({why})")


def sex_of(p):
    """GF or GM for a product made for one sex: so named, or linked only inside that sex's range."""
    if p["name"].startswith("Women's"):
        return "GF"
    if p["name"].startswith("Men's"):
        return "GM"
    primary = parse_numbers(p["links"])
    for code in ("GF", "GM"):
        first, last = group_range(code)
        if all(first <= q <= last for q in primary):
            return code
    return None


def check_nutrients(names, problems):
    for product, amounts in NUTRIENTS.items():
        if product.lower() not in names or names[product.lower()]["name"] != product:
            problems.append(f"nutrients: unknown product {product}")
        for code, amount in amounts.items():
            if code not in NUTRIENT_CODES or not isinstance(amount, (int, float)) or amount <= 0:
                problems.append(f"nutrients: {product} {code} {amount}")
    # A product whose contents name a nutrient with an upper limit must have its amounts recorded.
    for p in PRODUCTS:
        comp = p["comp"].lower()
        named = [code for code, words in NUTRIENT_WORDS.items() if any(re.search(w, comp) for w in words)]
        missing = [code for code in named
                   if code not in NUTRIENTS.get(p["name"], {}) and code not in NUTRIENTS_LEFT_OUT.get(p["name"], [])]
        if missing:
            problems.append(f"nutrients: {p['name']} lacks {missing}")
    return {name: dict(sorted(v.items())) for name, v in NUTRIENTS.items()}


def read_limits(problems):
    limits = {}
    for number, line in enumerate((HERE / "nutrient-limits.txt").read_text("utf-8").splitlines(), 1):
        if not line.strip() or line.startswith("#"):
            continue
        fields = line.split("|")
        if len(fields) != 4 or fields[0] not in NUTRIENT_CODES:
            problems.append(f"nutrient-limits.txt line {number}: {line}")
            continue
        limits[fields[0]] = float(fields[3])
    missing = sorted(set(NUTRIENT_CODES) - set(limits))
    if missing:
        problems.append(f"nutrient-limits.txt lacks {missing}")
    return limits


def check_doses(products, limits, problems):
    """A product or protocol taken as labelled must stay within every limit on its own: a warning
    that fires on the label dose teaches the clinician to click past it."""
    by_name = {p["name"]: p for p in PRODUCTS}

    def over(names):
        found = []
        for code, limit in limits.items():
            total = sum(NUTRIENTS.get(n, {}).get(code, 0) * by_name[n]["per"] * by_name[n]["times"] for n in names)
            if total > limit * (1 + 1e-9):
                found.append(f"{code} {total:g} > {limit:g}")
        return found

    for p in PRODUCTS:
        for fault in over([p["name"]]):
            problems.append(f"{p['name']}: label dose goes above a limit: {fault}")
    for r in products:
        names = [v for v in r["vits"] if v in by_name]
        for fault in over(names):
            problems.append(f"protocol {r['name']}: goes above a limit: {fault}")


def main():
    problems = []
    vitamins = [build_vitamin(p, problems) for p in PRODUCTS]
    names = {}
    for p in PRODUCTS:
        key = p["name"].lower()
        if key in names:
            problems.append(f"duplicate product {p['name']}")
        if "," in p["name"] or p["name"].endswith("*"):
            problems.append(f"{p['name']}: commas and a trailing * are reserved for protocol lists")
        names[key] = p
    sheets = [v["TabSheetName"].lower() for v in vitamins]
    if len(set(sheets)) != len(sheets):
        problems.append("duplicate tab sheet names")

    warning = read_warning_signs(problems)
    for line in (CORVANE, PHYTORA):
        covered = set()
        for p in PRODUCTS:
            if p["line"] == line:
                covered |= set(parse_numbers(p["links"]))
        missing = sorted(set(range(1, 225)) - covered - warning)
        if missing:
            problems.append(f"{LINE_NAMES[line]}: questions without a primary link: {missing}")
    for p in PRODUCTS:
        check_links(p, warning, problems)
    nutrients = check_nutrients(names, problems)
    check_doses(PROTOCOLS, read_limits(problems), problems)

    protocols = []
    for r in PROTOCOLS:
        parts = []
        for v in r["vits"]:
            p = names.get(v.lower())
            if p is None or p["name"] != v:
                problems.append(f"protocol {r['name']}: unknown product {v}")
                continue
            parts.append(v + ("*" if p["line"] == PHYTORA else ""))
        record = {
            "ProtocolName": r["name"],
            "ProtocolVits": ", ".join(parts),
            "ProtocolHits": r["hits"],
            "Add_Comments": r["comments"],
            "Alert": 1 if r["alert"] else 0,
        }
        if r["alert"]:
            record["AlertText"] = r["alert"]
        protocols.append(record)
    # A protocol found by words of both sexes must not hand one sex the other's products.
    sex_words = {"GF": r"period|menstrua|premenstrual|pms|pmt|menopaus|vagina|women|female|midlife|cycle|breast",
                 "GM": r"prostate|\bmen\b|\bmale\b|erection|testosterone"}
    for r in PROTOCOLS:
        for v in r["vits"]:
            sex = sex_of(names[v.lower()]) if v.lower() in names else None
            if sex and not re.search(sex_words[sex], f"{r['name']} {r['hits']}", re.IGNORECASE):
                problems.append(f"protocol {r['name']}: {v} is made for {sex} only")
    if len({r["name"].lower() for r in PROTOCOLS}) != len(PROTOCOLS):
        problems.append("duplicate protocol names")

    if problems:
        print("\n".join(problems), file=sys.stderr)
        return 1
    for file, key, records in (("vitamins.json", "Vitamins", vitamins), ("protocols.json", "Protocols", protocols),
                               ("nutrients.json", "Nutrients", nutrients)):
        with open(HERE / file, "w", encoding="utf-8", newline="\n") as out:
            json.dump({key: records}, out, indent=2, ensure_ascii=False)
            out.write("\n")
    counts = {LINE_NAMES[k]: sum(1 for p in PRODUCTS if p["line"] == k) for k in (CORVANE, PHYTORA)}
    print(f"{len(vitamins)} products {counts}, {len(protocols)} protocols")
    return 0


if __name__ == "__main__":
    sys.exit(main())
