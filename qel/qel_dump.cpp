// The table dump of a qel file object: every table with French labels.
#include <ostream>

#include "list_int.h"
#include "qel_norm.h"

namespace {

// One declaration section: the count line, an empty line, the title, the
// column header, one row per entry ("  " index " " text) and an empty line.
template <class T, class Write>
void put_section(std::ostream& os, const char* count_label, const char* title,
                 const char* header, const std::vector<T>& table, Write write) {
    // The count line is followed by an empty line, so an empty table still prints its count, title
    // and column header, just with no rows.
    os << count_label << table.size() << "\n\n" << title << "\n" << header << "\n";
    for (size_t n = 0; n < table.size(); ++n) {
        // Rows are numbered from 0, the position of the entry in its table, before the entry is
        // written by the caller's writer.
        os << "  " << n << " ";
        write(table[n]);
        os << "\n";
    }
    os << "\n";
}

}  // namespace

// Writes the module name, then each declaration table through put_section, then the components,
// states and transitions in their own layouts; it only reads the object.
void qel_tpen_fichier::put(std::ostream& os) const {
    os << "  NOM MODULE : " << module_ << "\n\n";

    // text streams a String as it is, while printed relies on the element type's own stream
    // operator, so each table passed with it needs an operator<< for its entries.
    auto text = [&](const String& s) { os << s; };
    auto printed = [&](const auto& e) { os << e; };
    // Inputs, sensors, outputs, locals and variables share one column header.
    const char* const signal_header = "  n  variables : type";
    put_section(os, "  NB TYPES : ", "  TABLE DES TYPES", "  n  type", types_, text);
    put_section(os, "  NB FONCTIONS : ", "  TABLE DES FONCTIONS", "  n  resultat nom parametre(s)",
                functions_, printed);
    put_section(os, "  NB CONSTANTES : ", "  TABLE DES CONSTANTES", "  n  nom valeur", constants_,
                printed);
    put_section(os, "  NB ENTREES : ", "  TABLE DES ENTREES", signal_header, inputs_, printed);
    put_section(os, "  NB CAPTEURS : ", "  TABLE DES CAPTEURS", signal_header, sensors_, printed);
    put_section(os, "  NB SORTIES : ", "  TABLE DES SORTIES", signal_header, outputs_, printed);
    put_section(os, "  NB LOCAUX : ", "  TABLE DES LOCAUX", signal_header, locals_, printed);
    put_section(os, "  NB PRE : ", "  TABLE DES PRES", "  n  pre : actuel : constante initiale",
                pres_, printed);
    put_section(os, "  NB VARIABLES : ", "  TABLE DES VARIABLES", signal_header, variables_,
                printed);
    // Each external program row shows the module name, an arrow to its path, then its file name.
    put_section(os, "  NB PROGS EXTERNES : ", "  TABLE DES PROGS EXTERNES",
                "  n  nom : chemin reel", runs_, [&](const qel_declaration_progs& p) {
                    os << p.nom_module() << " --> " << p.chemin() << " : " << p.nom_fichier();
                });
    put_section(os, "  NB ACTIONS : ", "  TABLE DES ACTIONS", "  n  actions ", actions_, text);

    // Each component is a list of state indices printed on one line, each followed by a space;
    // this section has one newline after its count and no title or header.
    os << "  NB COMPOSANTES : " << components_.size() << "\n";
    for (const std::list<int>& component : components_) {
        os << "  - ";
        for (int s : component)
            os << s << " ";
        os << "\n";
    }
    os << "\n";

    os << "  NB ETATS : " << states_.size() << "\n\n";
    os << "  TABLE DES ETATS \n";
    os << "  n   type        nom    actions associees \n";
    for (size_t n = 0; n < states_.size(); ++n) {
        const qel_tpen_etat& s = states_[n];
        os << "  " << n << " " << s.convert_type() << " " << s.mon_nom() << " " << s.mes_actions()
           << "\n";
    }
    os << "\n";

    // The capacity is the one add_fin_transition doubles when the table is full, so it can exceed
    // the count: with capacity 2, adding a third transition raises it to 4, printing 3 SUR 4
    // POSSIBLES.
    os << "  NB TRANSITIONS : " << transitions_.size() << " SUR : " << transition_capacity_
       << " POSSIBLES\n\n";
    os << "  TABLE DES TRANSITIONS\n";
    os << "  n nom receptivite   actions associees etats associees\n";
    for (size_t n = 0; n < transitions_.size(); ++n) {
        const qel_tpen_transition& t = transitions_[n];
        // The guard is quoted, and AMONT and AVAL are the source and target state indices; an
        // initial transition has -1 as its source.
        os << "  " << n << " \"" << t.ma_receptivite() << "\" " << t.mes_actions()
           << "  AMONT=" << t.mon_ident_etat_amont() << "  AVAL=" << t.mon_ident_etat_aval()
           << "\n";
    }
    os << "\n";
}
