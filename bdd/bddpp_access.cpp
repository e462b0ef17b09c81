// The read access the package gives its callers to nodes and to the
// manager, where it needs the package's own tables.
#include "bddpp_internal.h"
#include "bddpp_tables.h"

bdd_node* bdd_node::Then_node() const { return then_node; }

bdd_node* bdd_node::Else_node() const { return else_node; }

bddpp_manager* bdd_node::Manager() const { return manager(); }

uint32_t bdd_node::Mark() const { return mark(); }

void bdd_node::Set_mark(uint32_t value) { set_mark(value); }

int32_t bdd_node::Local_number() const { return local_number(); }

size_t bddpp_manager::Unique_table_size() const { return unique_table->Size(); }
