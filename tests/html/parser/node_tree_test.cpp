// Linking, unlinking and freeing nodes, and the checks of a tree's links.
#include <string>
#include <vector>

#include "tests/html/parser/parser_fixture.h"

namespace parser_test {
namespace {

using NodeTreeTest = ParserTest;

// Builds small trees of html_node, changes them through the linking, wrapping, splicing and
// freeing functions, and checks what is left. Named and ParentOf make the trees, Children reads a
// child list forward as text, and VerifyTreeLinks judges the links that this walk does not look
// at. A node that a test has detached is no longer reached from its old root, so the test frees it
// with its own DestroyNodeList call. The later tests count live blocks, check attribute records
// and build trees of a million nodes.
html_node* Named(const char* name) { return NewElement(name); }

// Joins the child names with commas, so one string comparison checks both order and membership. A
// child without a name gives "?", and one whose parent is wrong gets a suffix that makes the
// comparison fail. The walk follows first_child and next alone: a wrong previous or last_child
// goes unnoticed here, which is why the tests call VerifyTreeLinks as well.
std::string Children(const html_node* parent) {
  std::string names;
  for (const html_node* child = parent->first_child; child; child = child->next) {
    if (!names.empty()) names += ',';
    names += child->element ? child->element : "?";
    if (child->parent != parent) names += "(bad parent)";
  }
  return names;
}

// A parent with children named by `names`.
html_node* ParentOf(const char* parent_name, std::initializer_list<const char*> names) {
  html_node* parent = Named(parent_name);
  // Appending keeps the order of the list: {"a", "b", "c"} gives a as first_child and c as
  // last_child.
  for (const char* name : names) AppendChildNode(parent, Named(name));
  return parent;
}

TEST_F(NodeTreeTest, AllocatedNodesStartBlank) {
  html_node* node = AllocateNode();
  EXPECT_EQ(node->type, TextNode);
  EXPECT_EQ(node->parent, nullptr);
  EXPECT_EQ(node->tag, nullptr);
  EXPECT_EQ(node->start, 0u);
  EXPECT_EQ(node->closed, 0);
  // A node that was never linked is freed like a list of one, and a null list is accepted.
  DestroyNodeList(node);
  DestroyNodeList(nullptr);
}

TEST_F(NodeTreeTest, LinkingKeepsTheLinksTrue) {
  html_node* root = Named("div");
  html_node* b = Named("b");
  AppendChildNode(root, b);  // into an empty parent: first and last child
  EXPECT_EQ(root->first_child, b);
  EXPECT_EQ(root->last_child, b);
  EXPECT_TRUE(VerifyTreeLinks(root));
  PrependChildNode(root, Named("a"));
  EXPECT_TRUE(VerifyTreeLinks(root));
  // The children are a,b at this point, so c goes after the last child and last_child has to move
  // to it. The next two calls do the same at both ends: "first" becomes the new first_child and
  // "last" the new last_child.
  LinkNodeAfter(b, Named("c"));
  LinkNodeBefore(root->first_child, Named("first"));
  LinkNodeAfter(root->last_child, Named("last"));
  EXPECT_EQ(Children(root), "first,a,b,c,last");
  EXPECT_TRUE(VerifyTreeLinks(root));
  html_node* wrapper = Named("span");
  // The wrapper takes b's place among the children of root, and b becomes the wrapper's child; the
  // siblings on both sides keep their order.
  WrapNodeInElement(b, wrapper);
  EXPECT_EQ(Children(root), "first,a,span,c,last");
  EXPECT_EQ(Children(wrapper), "b");
  EXPECT_TRUE(VerifyTreeLinks(root));
  // Wrapping at the ends must also move root's last_child and first_child to the wrappers, or they
  // would still point at nodes that now sit one level deeper.
  WrapNodeInElement(root->last_child, Named("em"));
  WrapNodeInElement(root->first_child, Named("i"));
  EXPECT_EQ(Children(root), "i,a,span,c,em");
  EXPECT_TRUE(VerifyTreeLinks(root));
  // The check also accepts a start node that has a parent and siblings of its own, here one and
  // two levels below root.
  EXPECT_TRUE(VerifyTreeLinks(wrapper));
  EXPECT_TRUE(VerifyTreeLinks(b));
  DestroyNodeList(root);
}

TEST_F(NodeTreeTest, UnlinkingAndRemoving) {
  html_node* root = ParentOf("div", {"a", "b", "c"});
  html_node* c = root->last_child;
  EXPECT_EQ(RemoveAndFreeNode(c), nullptr);  // a last child: nothing follows
  EXPECT_EQ(root->last_child->element, std::string("b"));
  // The macro takes its operands by reference, so the right-hand root->first_child is read after
  // the removal. The call frees a and returns the sibling that followed it, b, which by then is
  // the first child.
  EXPECT_EQ(RemoveAndFreeNode(root->first_child), root->first_child);
  EXPECT_EQ(Children(root), "b");
  EXPECT_EQ(RemoveAndFreeNode(nullptr), nullptr);
  html_node* b = root->first_child;
  // Unlinking the only child must empty both ends of root's list. The node itself stays alive with
  // no parent, so b and root are freed separately below.
  UnlinkNode(b);
  EXPECT_EQ(root->first_child, nullptr);
  EXPECT_EQ(root->last_child, nullptr);
  EXPECT_EQ(b->parent, nullptr);
  EXPECT_TRUE(VerifyTreeLinks(root));
  DestroyNodeList(b);
  DestroyNodeList(root);
}

TEST_F(NodeTreeTest, SplicingAndKeepingContent) {
  html_node* root = ParentOf("div", {"a", "x", "d"});
  html_node* x = root->first_child->next;
  AppendChildNode(x, Named("b"));
  AppendChildNode(x, Named("c"));
  // The children b and c move up into x's place between a and d, and the call returns the first of
  // them, where a walk over the tree would go on. The test does not touch or free x after this.
  html_node* resume = RemoveElementKeepContent(x);
  EXPECT_EQ(resume->element, std::string("b"));
  EXPECT_EQ(Children(root), "a,b,c,d");
  EXPECT_TRUE(VerifyTreeLinks(root));

  html_node* empty = Named("empty");
  LinkNodeAfter(root->last_child, empty);
  LinkNodeAfter(empty, Named("z"));
  // With no children to move up, the place to go on from is the next sibling, z.
  resume = RemoveElementKeepContent(empty);
  EXPECT_EQ(resume->element, std::string("z"));
  EXPECT_EQ(Children(root), "a,b,c,d,z");
  EXPECT_EQ(RemoveElementKeepContent(nullptr), nullptr);

  html_node* only = Named("only");
  AppendChildNode(only, Named("inner"));
  PrependChildNode(root, only);
  // Unlike RemoveElementKeepContent, this leaves the node alive: its child moves up to the front
  // of root's list, and the emptied node is still the caller's to free.
  SpliceOutNode(only);
  EXPECT_EQ(only->first_child, nullptr);
  EXPECT_EQ(only->parent, nullptr);
  EXPECT_EQ(Children(root), "inner,a,b,c,d,z");
  EXPECT_TRUE(VerifyTreeLinks(root));
  DestroyNodeList(only);
  DestroyNodeList(root);
}

TEST_F(NodeTreeTest, LinkingBeforeTheEnclosingTable) {
  html_node* body = ParentOf("body", {"p"});
  html_node* table = Named("table");
  AppendChildNode(body, table);
  html_node* tr = Named("tr");
  AppendChildNode(table, tr);
  html_node* td = Named("td");
  AppendChildNode(tr, td);
  // The search climbs from td through tr to the table, links the new node just before that table
  // and returns the table's parent, body.
  EXPECT_EQ(LinkBeforeEnclosingTable(td, Named("moved")), body);
  EXPECT_EQ(Children(body), "p,moved,table");
  html_node* stray = Named("stray");
  // There is no table above p, so nothing is linked and null comes back. The node stays with the
  // caller, which is why stray is freed on its own below.
  EXPECT_EQ(LinkBeforeEnclosingTable(body->first_child, stray), nullptr);
  EXPECT_EQ(stray->parent, nullptr);
  EXPECT_EQ(stray->next, nullptr);
  EXPECT_TRUE(HasAncestorWithTag(td, g_tags.table));
  EXPECT_FALSE(HasAncestorWithTag(td, g_tags.ul));
  EXPECT_TRUE(VerifyTreeLinks(body));
  DestroyNodeList(stray);
  DestroyNodeList(body);
}

TEST_F(NodeTreeTest, BrokenLinksAreFound) {
  html_node* root = ParentOf("div", {"a", "b", "c"});
  html_node* a = root->first_child;
  html_node* b = a->next;
  // One way to damage the tree: the address of the link to overwrite and the wrong node to put
  // there. Holding the address lets the loop save, break and restore the links of different nodes
  // with the same code.
  struct Break {
    const char* label;
    html_node** field;
    html_node* value;
  };
  html_node* stranger = Named("x");
  const Break breaks[] = {
      {"wrong previous", &b->previous, root},
      {"wrong parent", &b->parent, stranger},
      {"wrong last child", &root->last_child, b},
      {"first child with a previous", &a->previous, b},
      {"only a last child", &stranger->last_child, a},
      {"cycle to the root", &b->first_child, root},
  };
  for (const Break& broken : breaks) {
    SCOPED_TRACE(broken.label);
    html_node* saved = *broken.field;
    html_node* saved_last = b->last_child;
    *broken.field = broken.value;
    // The cycle case sets b's first child to root. Setting last_child too makes the two ends
    // agree, so the case is more than a first child without a last one.
    if (broken.field == &b->first_child) b->last_child = root;
    // The "only a last child" break is made in stranger, which root does not reach, so the check
    // has to start from stranger itself.
    const html_node* checked = broken.field == &stranger->last_child ? stranger : root;
    EXPECT_FALSE(VerifyTreeLinks(checked));
    *broken.field = saved;
    // Each break is undone before the next, so every round tests one fault in an otherwise whole
    // tree, and DestroyNodeList later walks correct links.
    b->last_child = saved_last;
  }
  EXPECT_TRUE(VerifyTreeLinks(root));
  // a node that names a parent it is not a child of
  html_node* orphan = Named("orphan");
  // The orphan claims to follow c under root, but c has no next and root's last child is still c.
  // The links must agree from both sides.
  orphan->parent = root;
  orphan->previous = root->last_child;
  EXPECT_FALSE(VerifyTreeLinks(orphan));
  // The false links are cleared before the orphan is freed, as they point into a tree that is
  // freed separately.
  orphan->parent = orphan->previous = nullptr;
  DestroyNodeList(orphan);
  DestroyNodeList(stranger);
  DestroyNodeList(root);
}

TEST_F(NodeTreeTest, UserDeclaredTags) {
  html_node* p = Named("p");
  EXPECT_EQ(IsUserDeclaredTag(p), 0);
  html_node* unknown = Named("zork");
  EXPECT_EQ(IsUserDeclaredTag(unknown), 1);
  DeclareBlockTag("zork");
  // The node was made before the declaration, so its tag is assigned again. The answer is 1 both
  // before and after: an unknown name and a declared one count alike, while p gives 0.
  AssignNodeTag(unknown);
  EXPECT_EQ(IsUserDeclaredTag(unknown), 1);
  DestroyNodeList(p);
  DestroyNodeList(unknown);
}

// Freed through the document node: every node, record, name, value and
// style list once (the sanitizer sees double frees and leaks).
TEST_F(NodeTreeTest, FreeingTheDocumentFreesEverythingOnce) {
  // The test compares with this starting count, so blocks that are already live do not matter.
  const size_t before = HtmlLiveBlockCount();
  html_node* document = AllocateNode();
  document->type = DocumentNode;
  html_node* html = NewElement("html", {{"lang", "en"}});
  AppendChildNode(document, html);
  html_node* body = NewElement("body", {{"class", "x"}, {"id", nullptr}});
  AppendChildNode(html, body);
  for (int i = 0; i < 3; ++i) {
    html_node* p = NewElement("p", {{"style", "color: red"}});
    auto* property = static_cast<style_property*>(HtmlAlloc(sizeof(style_property)));
    *property = {HtmlStrDup("color"), HtmlStrDup("red"), nullptr};
    // From here the node owns the record and its two strings, and freeing the tree has to release
    // all three.
    p->style = property;
    AppendChildNode(body, p);
    AppendChildNode(p, AllocateNode());
  }
  html_node* copy = NewElement("a");
  // The copy needs records of its own: if it shared body's list, freeing the document would free
  // the same records twice.
  copy->attributes = CopyAttributeList(body->attributes);
  AppendChildNode(body, copy);
  EXPECT_TRUE(VerifyTreeLinks(document));
  // Shows that the counter moves at all; without this, the equality at the end could hold for a
  // counter that stands still.
  EXPECT_GT(HtmlLiveBlockCount(), before);
  DestroyNodeList(document);
  EXPECT_EQ(HtmlLiveBlockCount(), before);
}

TEST_F(NodeTreeTest, AttributeRecords) {
  // A name given twice keeps both records, with the list running "2", "1". A lookup by name
  // returns the first match, so the later value wins.
  html_node* node = NewElement("td", {{"width", "1"}, {"width", "2"}});
  EXPECT_STREQ(node->attributes->value, "2");  // the later one stands first
  EXPECT_STREQ(GetNodeAttribute(node, "width")->value, "2");
  EXPECT_EQ(GetNodeAttribute(node, "WIDTH"), nullptr);
  html_attribute* added = AddNodeAttribute(node, "nowrap", nullptr);
  EXPECT_EQ(added->quote, '"');
  EXPECT_EQ(added->definition, LookupAttribute("nowrap"));
  EXPECT_TRUE(IsBoolAttribute(added));
  EXPECT_FALSE(IsBoolAttribute(node->attributes));
  EXPECT_EQ(node->attributes->next->next, added);  // appended at the end

  html_attribute* copy = CopyAttributeList(node->attributes);
  EXPECT_STREQ(copy->value, "2");
  // This compares pointers, not text: the copy must have its own name string, while its definition
  // is the same g_attrs entry.
  EXPECT_NE(copy->name, node->attributes->name);
  EXPECT_EQ(copy->definition, g_attrs.width);
  EXPECT_EQ(copy->next->next->value, nullptr);
  EXPECT_EQ(CopyAttributeList(nullptr), nullptr);
  // A node on the stack serves as an owner, so the copied list can be freed through
  // FreeNodeAttributes without a node to free.
  html_node holder{};
  holder.attributes = copy;
  FreeNodeAttributes(&holder);
  EXPECT_EQ(holder.attributes, nullptr);

  // Removes the record at the end and then the one at the head, so only the width of "1" is left.
  DeleteNodeAttribute(node, added);
  DeleteNodeAttribute(node, node->attributes);
  EXPECT_STREQ(node->attributes->value, "1");
  EXPECT_EQ(node->attributes->next, nullptr);
  DestroyNodeList(node);
}

// Outside input decides the shape; neither depth nor length may use stack.
TEST_F(NodeTreeTest, AMillionDeepAndAMillionWide) {
  constexpr int kCount = 1000000;
  html_node* root = AllocateNode();
  root->type = DocumentNode;
  html_node* parent = root;
  for (int i = 0; i < kCount; ++i) {
    html_node* child = AllocateNode();
    AppendChildNode(parent, child);
    // Each new node becomes the parent of the next, which gives a single chain a million levels
    // deep. The second tree puts the same number of nodes side by side under one parent.
    parent = child;
  }
  EXPECT_TRUE(VerifyTreeLinks(root));
  DestroyNodeList(root);

  root = AllocateNode();
  for (int i = 0; i < kCount; ++i) AppendChildNode(root, AllocateNode());
  EXPECT_TRUE(VerifyTreeLinks(root));
  DestroyNodeList(root);
}

}  // namespace
}  // namespace parser_test
